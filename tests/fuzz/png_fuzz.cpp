// The road a picture file takes into the program, fed arbitrary bytes: the header and chunk walk
// in plain C++, then, for what starts as a PNG, Qt's reader with the program's own limits.

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files/png_file.h"
#include "platform/qt/qt_image.h"

// libpng's complaint about each broken input reaches Qt's message handler; a million of them would
// bury the fuzzer's own report.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> bytes(data, size);
    (void)purrl::png::declared_size(bytes);
    (void)purrl::png::chunk_problem(bytes);
    // Only the PNG road: other content would go through every image plugin Qt has.
    if (purrl::png::has_signature(bytes)) (void)purrl::platform::qt::qt_image_from_bytes(bytes);
    return 0;
}
