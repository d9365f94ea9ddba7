// Pictures are read by their content, whatever their names say: a PNG goes straight to Qt's own
// reader, and any other format Qt can read still loads.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/qt/qt_image.h"

namespace purrl::platform::qt {
namespace {

QByteArray encoded(const char* format, const QString& comment = {}) {
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(0xff3366aau);
    if (!comment.isEmpty()) image.setText(QStringLiteral("Comment"), comment);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Text that does not compress, so that it stays large in the file.
QString letter_noise(int length) {
    QString text;
    std::uint32_t state = 12345;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        text += QChar(u'a' + (state >> 24) % 26);
    }
    return text;
}

QByteArray fixture(const char* path) {
    QFile file(QStringLiteral(PURRL_SOURCE_DIR "/") + QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ImageLoading, ReadsByContentWhateverTheName) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_GT(fixture("tests/fuzz/corpus/png/chunk-bomb.png").size(), 1000);
    const struct {
        const char* name;
        QByteArray content;
        bool loads;
    } cases[] = {
        {"png.png", encoded("PNG"), true},
        {"png-with-text.png", encoded("PNG", QString(2000, QLatin1Char('m'))), true},
        // A small file whose text chunk claims 1.5 GB: refused before Qt's reader sees it.
        {"chunk-bomb.png", fixture("tests/fuzz/corpus/png/chunk-bomb.png"), false},
        // Qt would read this one; a text chunk of some 90 KB is past what a picture of ours carries.
        {"png-with-huge-text.png", encoded("PNG", letter_noise(150'000)), false},
        {"jpeg-named.png", encoded("JPG"), true},
        {"bmp-named.png", encoded("BMP"), true},
        {"png-signature-then-garbage.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x'), false},
        {"garbage.png", QByteArray(300, 'y'), false},
        {"empty.png", QByteArray(), false},
    };
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const auto image = load_qt_image(path.toStdString());
        ASSERT_EQ(image != nullptr, c.loads) << c.name;
        if (image) {
            EXPECT_EQ(image->size().width, 30) << c.name;
            EXPECT_EQ(image->size().height, 20) << c.name;
        }
    }
}

}  // namespace
}  // namespace purrl::platform::qt
