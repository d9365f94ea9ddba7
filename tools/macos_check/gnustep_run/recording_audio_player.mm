// AVAudioPlayer for the run on GNUstep only, never on a Mac: GNUstep decodes neither AAC nor Apple
// Lossless, so this player plays nothing and records each call on standard error instead, one line
// each, "AVAudioPlayer <time> <player> <call>", the time in seconds since the epoch, for the test to
// read. AppKit's player decodes the recording at init and fails on data it cannot read; this one
// takes any bytes.

#import <AVFoundation/AVFoundation.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>

namespace {

// The players' volumes (the runtime here has no instance variables declared outside the interface).
std::map<const void*, float>& volumes() {
    static std::map<const void*, float> kept;
    return kept;
}

void record(const void* player, const char* format, ...) __attribute__((format(printf, 2, 3)));
void record(const void* player, const char* format, ...) {
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char call[200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(call, sizeof call, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "AVAudioPlayer %.3f %p %s\n", now, player, call);
}

}  // namespace

@implementation AVAudioPlayer

- (instancetype)initWithData:(NSData*)data error:(NSError**)outError {
    if (outError != NULL) *outError = nil;
    if ((self = [super init])) {
        volumes()[self] = 1.0f;
        record(self, "initWithData %lu bytes", static_cast<unsigned long>([data length]));
    }
    return self;
}

- (void)dealloc {
    record(self, "dealloc");
    volumes().erase(self);
    [super dealloc];
}

- (BOOL)play {
    record(self, "play volume %.2f", volumes()[self]);
    return YES;
}

- (void)pause {
    record(self, "pause");
}

- (void)stop {
    record(self, "stop");
}

- (void)setVolume:(float)volume {
    volumes()[self] = volume;
    record(self, "setVolume %.2f", volume);
}

- (float)volume {
    return volumes()[self];
}

@end
