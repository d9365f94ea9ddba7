/*
 * Checks the Apple Lossless set-up and decodes frames with it, one at a time. A frame is a row of
 * tagged elements read through one bit cursor; each sound element fills one or two channels of a
 * shared frame buffer. Within a compressed element, codes become residuals, residuals become
 * predicted samples, and then stereo mixing is undone and split-off low bits are put back. The
 * buffers are sized once from the set-up, so decoding relies on the ranges that the set-up check
 * enforces. Running past the end of the input shows as a sticky state of the cursor, tested at
 * several points along the way.
 */
#include "platform/audio/alac_decoder.h"

#include <algorithm>
#include <bit>

namespace purrl::platform::audio {
namespace {

constexpr std::uint32_t LONGEST_FRAME = 1u << 16;

// Element tags at the head of each part of a frame.
enum Element : std::uint32_t { SINGLE = 0, PAIR = 1, COUPLING = 2, LOW_FREQUENCY = 3, DATA = 4, LAYOUT = 5, FILL = 6, END = 7 };

// Big-endian bit reads that never leave the frame: past its end they give zeros and remember it.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Gathers eight bytes and drops the up to seven bits already used, which leaves at least 57,
    // enough for a count of up to 32. Zero has its own exit because shifting a 64-bit value by 64
    // is undefined.
    std::uint32_t peek(int count) const {
        if (count == 0) return 0;
        std::uint64_t window = 0;
        const std::uint64_t first = at_ >> 3;
        for (std::uint64_t i = 0; i < 8; ++i)
            window = (window << 8) | (first + i < bytes_.size() ? bytes_[first + i] : 0u);
        window <<= (at_ & 7);
        return static_cast<std::uint32_t>(window >> (64 - count));
    }
    std::uint32_t read(int count) {
        const std::uint32_t value = peek(count);
        skip(static_cast<std::uint64_t>(count));
        return value;
    }
    // Stops at one bit past the end, so a huge count cannot wrap the position round, and once
    // overrun the cursor stays overrun whatever is skipped later. Testing count against end first
    // keeps end - count from going below zero.
    void skip(std::uint64_t count) {
        const std::uint64_t end = bytes_.size() * 8;
        at_ = count > end || at_ > end - count ? end + 1 : at_ + count;
    }
    // From bit 13 this skips 3 bits to reach 16; from bit 16 it skips none.
    void align() { skip((8 - (at_ & 7)) & 7); }
    std::uint64_t at() const { return at_; }
    bool overrun() const { return at_ > bytes_.size() * 8; }
    // A second cursor over the same bytes; moving it leaves this one where it is.
    Bits from(std::uint64_t at) const {
        Bits copy(bytes_);
        copy.at_ = at;
        return copy;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t at_ = 0;
};

// Two's-complement wrap-around, as the format's arithmetic is defined on 32-bit registers.
std::int32_t wrap(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }
int sign_of(std::int32_t value) { return (value > 0) - (value < 0); }
// Keeps the low bits of value and copies the topmost of them upwards; bits must be 1 to 32. With
// 17 bits, 65536 becomes -65536.
std::int32_t sign_extend(std::int64_t value, int bits) {
    const int shift = 32 - bits;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift) >> shift;
}

// One adaptive Golomb-Rice code: a unary prefix of ones, then k bits; nine ones escape to a
// plain number of escape_bits.
std::uint32_t read_code(Bits& bits, std::uint32_t multiplier, int k, int escape_bits) {
    const int prefix = std::countl_one(bits.peek(32));
    if (prefix >= 9) {
        bits.skip(9);
        return bits.read(escape_bits);
    }
    // The extra bit is the zero that ends the prefix.
    bits.skip(static_cast<std::uint64_t>(prefix) + 1);
    std::uint32_t result = static_cast<std::uint32_t>(prefix) * multiplier;
    if (k == 1) return result;
    const std::uint32_t tail = bits.peek(k);
    // A tail of 0 or 1 adds nothing and uses only k - 1 bits, leaving its last bit to the next
    // code. With k = 3 and multiplier 7, the bits 10 101 give 7 + (5 - 1) = 11.
    if (tail >= 2) {
        result += tail - 1;
        bits.skip(static_cast<std::uint64_t>(k));
    } else {
        bits.skip(static_cast<std::uint64_t>(k) - 1);
    }
    return result;
}

// One channel's settings for the adaptive codes. The limit caps the code size k and must stay
// within 1 to 31 for the shifts by it to be defined.
struct RiceParameters {
    std::uint32_t initial_history;
    std::uint32_t history_mult;
    std::uint32_t limit;
};

// The prediction residuals of one channel, with runs of zeros coded by their length.
bool read_residuals(Bits& bits, const RiceParameters& rice, std::int32_t* out, std::uint32_t count, int sample_bits) {
    constexpr std::uint32_t HISTORY_SHIFT = 9;
    const std::uint32_t run_mask = (1u << rice.limit) - 1;
    std::uint32_t history = rice.initial_history;
    std::uint32_t zero_mode = 0;
    for (std::uint32_t c = 0; c < count;) {
        // k is the whole part of log2(history / 512 + 3), so it is at least 1 and grows with the
        // recent values: a history of 5120 gives 13 and hence k = 3.
        const int k = std::min<int>(31 - std::countl_zero((history >> HISTORY_SHIFT) + 3), static_cast<int>(rice.limit));
        const std::uint32_t n = read_code(bits, (1u << k) - 1, k, sample_bits);
        // A short zero run has just ended, so the next value cannot be zero; it is stored one
        // lower and zero_mode adds the one back.
        const std::uint32_t coded = n + zero_mode;
        // Signs are folded into the lowest bit: 0, 1, 2, 3 stand for 0, -1, 1, -2. The sum is
        // 64-bit so that the largest code does not wrap to zero.
        const std::int64_t magnitude = (static_cast<std::int64_t>(coded) + 1) >> 1;
        out[c++] = wrap(coded & 1 ? -magnitude : magnitude);
        // A decaying average: if the same coded value keeps coming, history settles near 512 times
        // that value.
        history = rice.history_mult * coded + history - ((rice.history_mult * history) >> HISTORY_SHIFT);
        if (n > 0xffff) history = 0xffff;
        zero_mode = 0;
        // Compared without shifting history up: escape codes can push it past 2^30.
        if (history < (1u << HISTORY_SHIFT) / 4 && c < count) {
            zero_mode = 1;
            const int run_k = std::countl_zero(history) - 24 + static_cast<int>((history + 16) >> 6);
            const std::uint32_t run = read_code(bits, ((1u << run_k) - 1) & run_mask, run_k, 16);
            // Must come before the fill, which would otherwise write past the end of out.
            if (run > count - c) return false;
            std::fill_n(out + c, run, 0);
            c += run;
            // A run of the greatest length may have been cut off there, so the next value may be
            // zero after all and must not get the extra one.
            if (run >= 0xffff) zero_mode = 0;
            history = 0;
        }
        // Past the end the cursor supplies zeros, which still form valid codes, so only this test
        // stops the loop early.
        if (bits.overrun()) return false;
    }
    return true;
}

// Undoes the adaptive linear prediction: order 31 is the plain first difference; any other order
// uses coefficients that adapt after each sample by the sign of its error.
void unpredict(const std::int32_t* residual, std::int32_t* out, std::uint32_t count, std::int16_t* coefficients,
               int order, int sample_bits, int shift) {
    if (count == 0) return;
    out[0] = residual[0];
    if (order == 0) {
        std::copy(residual + 1, residual + count, out + 1);
        return;
    }
    // Works in place, with out equal to residual, because each residual is read before its slot is
    // overwritten. It also leaves before touching coefficients, which may then be null.
    if (order == 31) {
        for (std::uint32_t j = 1; j < count; ++j) out[j] = sign_extend(std::int64_t(residual[j]) + out[j - 1], sample_bits);
        return;
    }
    // The predictor needs order + 1 earlier samples, so the first ones are plain differences; the
    // minimum covers blocks shorter than that.
    const std::uint32_t warm_up = std::min<std::uint32_t>(static_cast<std::uint32_t>(order) + 1, count);
    for (std::uint32_t j = 1; j < warm_up; ++j) out[j] = sign_extend(std::int64_t(residual[j]) + out[j - 1], sample_bits);
    const std::int64_t half = shift ? std::int64_t(1) << (shift - 1) : 0;
    for (std::uint32_t j = static_cast<std::uint32_t>(order) + 1; j < count; ++j) {
        const std::int32_t* previous = out + j - 1;
        // The sample just before the order samples in use. Prediction works on differences from
        // it, and it is added back at the end.
        const std::int32_t top = out[j - order - 1];
        std::int64_t sum = 0;
        for (int k = 0; k < order; ++k) sum += std::int64_t(coefficients[k]) * wrap(std::int64_t(previous[-k]) - top);
        const std::int32_t error = residual[j];
        out[j] = sign_extend(std::int64_t(error) + top + (wrap(std::int64_t(wrap(sum)) + half) >> shift), sample_bits);

        const int direction = sign_of(error);
        std::int32_t left = error;
        // Goes from the oldest sample to the newest, moving each coefficient by one towards a
        // smaller error, until the estimated gain has used up the error. With top 100, a sample of
        // 90 and a positive error, the coefficient drops by 1 and raises the sum by 10.
        for (int k = order - 1; k >= 0 && direction != 0; --k) {
            const std::int32_t difference = wrap(std::int64_t(top) - previous[-k]);
            const int step = sign_of(difference) * direction;
            coefficients[k] = static_cast<std::int16_t>(coefficients[k] - step);
            left = wrap(std::int64_t(left) - std::int64_t(order - k) * (wrap(std::int64_t(step) * difference) >> shift));
            if (direction > 0 ? left <= 0 : left >= 0) break;
        }
    }
}

// How one channel was predicted. The order comes from five bits, so it is at most 31 and the
// coefficients fit their array.
struct ChannelCoding {
    int mode = 0;
    int shift = 0;
    std::uint32_t history_factor = 0;
    int order = 0;
    std::int16_t coefficients[32] = {};
};

ChannelCoding read_channel_coding(Bits& bits) {
    ChannelCoding coding;
    std::uint32_t byte = bits.read(8);
    coding.mode = static_cast<int>(byte >> 4);
    coding.shift = static_cast<int>(byte & 15);
    byte = bits.read(8);
    coding.history_factor = byte >> 5;
    coding.order = static_cast<int>(byte & 31);
    for (int k = 0; k < coding.order; ++k) coding.coefficients[k] = static_cast<std::int16_t>(bits.read(16));
    return coding;
}

}  // namespace

// Depths are rounded up to whole bytes, so 20 bits count as 3. For 4096 samples, 2 channels and 16
// bits this gives 16384 + 128 + 16 = 16528.
std::uint32_t AlacConfig::largest_frame_bytes() const {
    return frame_length * channels * ((bit_depth + 7u) / 8u) + 64u * channels + 16u;
}

std::optional<AlacConfig> read_alac_config(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 24) return std::nullopt;
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    AlacConfig config;
    config.frame_length = u32(0);
    const std::uint8_t version = bytes[4];
    config.bit_depth = bytes[5];
    config.rice_history_mult = bytes[6];
    config.rice_initial_history = bytes[7];
    config.rice_limit = bytes[8];
    config.channels = bytes[9];
    config.sample_rate = u32(20);
    const bool known_depth = config.bit_depth == 16 || config.bit_depth == 20 || config.bit_depth == 24 ||
                             config.bit_depth == 32;
    // These ranges carry the decoder: two channels at most for its paired buffers, at least 16
    // bits for its final shift, a Rice limit that can be shifted by, and a bounded frame length
    // for its memory.
    if (version != 0 || !known_depth || config.channels < 1 || config.channels > 2 || config.frame_length == 0 ||
        config.frame_length > LONGEST_FRAME || config.rice_limit < 1 || config.rice_limit > 31 ||
        config.sample_rate == 0 || config.sample_rate > 768000)
        return std::nullopt;
    return config;
}

// Every buffer holds a whole frame, which is why decode_frame refuses a larger count before it
// writes.
AlacDecoder::AlacDecoder(const AlacConfig& config) : config_(config) {
    residuals_.resize(config.frame_length);
    for (auto& channel : mixed_) channel.resize(config.frame_length);
    for (auto& channel : low_bits_) channel.resize(config.frame_length);
}

bool AlacDecoder::decode_frame(std::span<const std::uint8_t> frame, std::vector<std::int16_t>& out) {
    Bits bits(frame);
    const int channels = config_.channels;
    const int depth = config_.bit_depth;
    // Every element fills its channels for each of the frame's samples, so nothing needs clearing.
    frame_samples_.resize(std::size_t(config_.frame_length) * channels);
    int channel = 0;
    std::optional<std::uint32_t> frame_count;

    // The elements run to the end tag, which only byte padding may follow. A frame that ends
    // anywhere else was not read as it was written: its bytes or the set-up's frame length are
    // damaged, and its sound would be noise or longer than the recording.
    for (;;) {
        const std::uint32_t tag = bits.read(3);
        // Zeros read past the end would look like a SINGLE tag, so this must precede any use of
        // the tag. It also catches a skip over data or fill that ran too far.
        if (bits.overrun()) return false;
        if (tag == END) break;
        if (tag == DATA) {
            bits.skip(4);
            const bool aligned = bits.read(1);
            std::uint32_t count = bits.read(8);
            if (count == 255) count += bits.read(8);
            if (aligned) bits.align();
            bits.skip(std::uint64_t(count) * 8);
            continue;
        }
        if (tag == FILL) {
            std::uint32_t count = bits.read(4);
            // A count of 15 is extended by the next byte less one: 15 followed by 3 means 17
            // bytes.
            if (count == 15) count += bits.read(8) - 1;
            bits.skip(std::uint64_t(count) * 8);
            continue;
        }
        if (tag != SINGLE && tag != PAIR && tag != LOW_FREQUENCY) return false;  // coupling, channel layouts
        const int width = tag == PAIR ? 2 : 1;
        // Keeps the element inside the frame buffer, whose slots are counted by the set-up's
        // channels.
        if (channel + width > channels) return false;

        bits.skip(4);                          // element instance
        if (bits.read(12) != 0) return false;  // reserved
        const std::uint32_t header = bits.read(4);
        const bool partial = header & 8;
        const int bytes_shifted = static_cast<int>((header >> 1) & 3);
        const bool verbatim = header & 1;
        if (bytes_shifted == 3 || bytes_shifted * 8 >= depth) return false;  // no bits left to code
        const std::uint32_t count = partial ? bits.read(32) : config_.frame_length;
        // All elements of a frame must agree on the count, since their samples are interleaved
        // into one block.
        if (count > config_.frame_length || (frame_count && *frame_count != count)) return false;
        frame_count = count;

        int mix_bits = 0, mix_weight = 0, low_shift = 0;
        // Plain samples leave the mixing weight and low shift at zero, so the shared output loop
        // below passes them through.
        if (verbatim) {
            for (std::uint32_t i = 0; i < count; ++i)
                for (int c = 0; c < width; ++c) mixed_[c][i] = sign_extend(bits.read(depth), depth);
        } else {
            // The difference of two channels needs one bit more than either: 24-bit stereo with
            // one byte split off is coded in 24 - 8 + 1 = 17 bits.
            const int sample_bits = depth - bytes_shifted * 8 + (width - 1);
            if (sample_bits > 32) return false;  // a 32-bit pair must shift bytes out to fit
            mix_bits = static_cast<int>(bits.read(8));
            mix_weight = static_cast<std::int8_t>(bits.read(8));
            ChannelCoding coding[2];
            for (int c = 0; c < width; ++c) coding[c] = read_channel_coding(bits);
            low_shift = bytes_shifted * 8;
            if (low_shift) {
                // The split-off low bits lie in one block ahead of the residual codes. A second
                // cursor reads them while the main one jumps to the codes.
                Bits low = bits.from(bits.at());
                bits.skip(std::uint64_t(low_shift) * count * width);
                for (std::uint32_t i = 0; i < count; ++i)
                    for (int c = 0; c < width; ++c) low_bits_[c][i] = low.read(low_shift);
            }
            // Keeps the shift that undoes the mixing below the width of its type.
            if (width == 2 && mix_weight != 0 && mix_bits > 31) return false;
            // residuals_ is shared by both channels, so each must be fully predicted before the
            // next is read.
            for (int c = 0; c < width; ++c) {
                const RiceParameters rice{config_.rice_initial_history,
                                          config_.rice_history_mult * coding[c].history_factor / 4, config_.rice_limit};
                if (!read_residuals(bits, rice, residuals_.data(), count, sample_bits)) return false;
                // A nonzero mode means the residuals were differenced once more, which has to be
                // undone before the main prediction.
                if (coding[c].mode != 0)
                    unpredict(residuals_.data(), residuals_.data(), count, nullptr, 31, sample_bits, 0);
                unpredict(residuals_.data(), mixed_[c].data(), count, coding[c].coefficients, coding[c].order,
                          sample_bits, coding[c].shift);
            }
        }
        if (bits.overrun()) return false;

        for (std::uint32_t i = 0; i < count; ++i) {
            std::int64_t value[2] = {mixed_[0][i], width == 2 ? mixed_[1][i] : 0};
            if (width == 2 && mix_weight != 0) {
                // Stereo is stored as a weighted mid and a side; undo the mixing.
                const std::int64_t side = mixed_[1][i];
                // Stored values 5 and 6 with weight 1 and mix_bits 2 give left = 5 + 6 - (6 >> 2)
                // = 10 and right = 10 - 6 = 4.
                const std::int32_t left = wrap(mixed_[0][i] + side - ((mix_weight * side) >> mix_bits));
                value[0] = left;
                value[1] = wrap(std::int64_t(left) - side);
            }
            for (int c = 0; c < width; ++c) {
                std::int32_t sample = wrap(value[c]);
                // Multiplying leaves the lowest bits zero for the OR to fill: -2 with a low byte
                // of 16 becomes -512 + 16 = -496.
                if (low_shift) sample = wrap((std::int64_t(sample) * (std::int64_t(1) << low_shift)) | low_bits_[c][i]);
                frame_samples_[std::size_t(i) * channels + channel + c] = static_cast<std::int16_t>(sample >> (depth - 16));
            }
        }
        channel += width;
    }
    // The overrun test at the end tag keeps this subtraction from going below zero. With 5 bits
    // left the frame passes; with 10 it is refused.
    if (channel < channels || !frame_count || frame.size() * 8 - bits.at() >= 8) return false;
    // The only write to out, after every check. A partial frame adds just its own samples, not the
    // rest of the buffer.
    out.insert(out.end(), frame_samples_.begin(), frame_samples_.begin() + std::ptrdiff_t(*frame_count) * channels);
    return true;
}

}  // namespace purrl::platform::audio
