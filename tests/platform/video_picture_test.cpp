// A player's picture: frames in the formats GStreamer gives turned into pictures as the video player process
// does, placed whole or filling the view, in their colours.

#include "modules/media/video_frame_picture.h"
#include "platform/media/media_wire.h"
#include "platform/media/video_picture_view.h"

#include <QImage>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

using namespace velmorant;
using Format = QVideoFrameFormat;
using Gravity = platform::MediaPlayer::VideoGravity;

namespace {

struct Yuv
{
    int y, u, v;
};
// Red and blue in BT.601's studio range.
constexpr Yuv Red {81, 90, 240};
constexpr Yuv Blue {41, 240, 110};

/// A frame whose left half is red and right half blue.
QVideoFrame redBlueFrame(Format::PixelFormat pixelFormat, QSize size)
{
    Format format(size, pixelFormat);
    format.setColorSpace(Format::ColorSpace_BT601);
    format.setColorRange(Format::ColorRange_Video);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const int w = size.width();
    const int h = size.height();
    const auto colourAt = [w](int x) {
        return x < w / 2 ? Red : Blue;
    };
    const auto fillPlane = [&](int plane, int rows, int columns, auto value) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
                frame.bits(plane)[y * frame.bytesPerLine(plane) + x] = uchar(value(x));
    };
    switch (pixelFormat) {
    case Format::Format_YUV420P:
    case Format::Format_YV12: {
        const bool vFirst = pixelFormat == Format::Format_YV12;
        fillPlane(0, h, w, [&](int x) { return colourAt(x).y; });
        fillPlane(vFirst ? 2 : 1, h / 2, w / 2, [&](int x) { return colourAt(2 * x).u; });
        fillPlane(vFirst ? 1 : 2, h / 2, w / 2, [&](int x) { return colourAt(2 * x).v; });
        break;
    }
    case Format::Format_AYUV:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uchar *pixel = frame.bits(0) + y * frame.bytesPerLine(0) + 4 * x;
                const Yuv colour = colourAt(x);
                pixel[0] = 255;
                pixel[1] = uchar(colour.y);
                pixel[2] = uchar(colour.u);
                pixel[3] = uchar(colour.v);
            }
        break;
    case Format::Format_NV12:
        fillPlane(0, h, w, [&](int x) { return colourAt(x).y; });
        fillPlane(1, h / 2, w, [&](int x) { return x % 2 ? colourAt(x).v : colourAt(x).u; });
        break;
    default: {
        // Packed RGB: drawn as the picture of the same layout.
        QImage picture(size, Format::imageFormatFromPixelFormat(pixelFormat));
        picture.fill(Qt::blue);
        QPainter(&picture).fillRect(0, 0, w / 2, h, Qt::red);
        for (int y = 0; y < h; ++y)
            std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), picture.constScanLine(y), size_t(w) * 4);
        break;
    }
    }
    frame.unmap();
    return frame;
}

bool isBlack(QRgb pixel)
{
    return qRed(pixel) < 30 && qGreen(pixel) < 30 && qBlue(pixel) < 30;
}
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
}

class VideoPictureTest : public ::testing::Test
{
protected:
    /// The view of the given size, once it has painted the frame's picture.
    QImage shown(const QVideoFrame &frame, QSize viewSize, Gravity gravity)
    {
        platform::VideoPictureView view(gravity, nullptr);
        QSize asked;
        view.setPlaceListener([&](QSize pixels, Gravity) { asked = pixels; });
        view.resize(viewSize);
        view.show();
        EXPECT_EQ(asked, viewSize) << "the view did not tell its new size";
        const QRect place = platform::MediaWire::pictureRect(asked, frame.size(), gravity);
        const QImage picture = pictures.makePicture(frame, place.size());
        EXPECT_FALSE(picture.isNull()) << "the frame was not turned into a picture";
        view.setPicture(picture, frame.size());
        const QImage painted = view.grab().toImage();
        EXPECT_TRUE(view.hasShownPicture());
        return painted;
    }

    platform::VideoFramePictures pictures;
};

TEST_F(VideoPictureTest, EveryFormatOfTheDecodersShowsInItsColours)
{
    for (const Format::PixelFormat format :
         {Format::Format_YUV420P, Format::Format_YV12, Format::Format_NV12, Format::Format_AYUV,
          Format::Format_BGRX8888, Format::Format_RGBA8888}) {
        SCOPED_TRACE(Format::pixelFormatToString(format).toStdString());
        const QImage picture
            = shown(redBlueFrame(format, QSize(64, 48)), QSize(64, 48), Gravity::resizeAspect);
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(isRed(picture.pixel(8, 24))) << std::hex << picture.pixel(8, 24);
        EXPECT_TRUE(isBlue(picture.pixel(56, 24))) << std::hex << picture.pixel(56, 24);
    }
}

TEST_F(VideoPictureTest, AWholePictureHasBarsWhereTheShapesDifferAndAFillingOneIsCut)
{
    struct Case
    {
        QSize frame;
        Gravity gravity;
        // Points of a 120 x 120 view: where black bars are, and where the picture's red and blue sides are.
        QList<QPoint> black, red, blue;
    };
    const Case cases[] = {
        // A landscape frame shows its whole width, with bars above and below (the picture 120 x 67.5).
        {QSize(160, 90), Gravity::resizeAspect, {{60, 10}, {60, 110}}, {{2, 60}}, {{117, 60}}},
        // A portrait frame shows its whole height, with bars at the sides.
        {QSize(90, 160), Gravity::resizeAspect, {{10, 60}, {110, 60}}, {{32, 2}, {32, 117}}, {{87, 60}}},
        // Filling, a landscape frame covers the view and loses its left and right ends.
        {QSize(160, 90), Gravity::resizeAspectFill, {}, {{2, 2}, {2, 117}, {50, 60}}, {{117, 2}, {70, 117}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height()
                                        << (c.gravity == Gravity::resizeAspect ? " whole" : " filling"));
        const QImage picture
            = shown(redBlueFrame(Format::Format_YUV420P, c.frame), QSize(120, 120), c.gravity);
        ASSERT_FALSE(picture.isNull());
        for (const QPoint &point : c.black)
            EXPECT_TRUE(isBlack(picture.pixel(point))) << point.x() << "," << point.y();
        for (const QPoint &point : c.red)
            EXPECT_TRUE(isRed(picture.pixel(point))) << point.x() << "," << point.y();
        for (const QPoint &point : c.blue)
            EXPECT_TRUE(isBlue(picture.pixel(point))) << point.x() << "," << point.y();
    }
}

} // namespace
