/*
 * Converts a mapped QVideoFrame into a QImage of a requested size with libswscale, stretching the
 * frame to that size. makePicture looks the frame's Qt pixel format up in sourceOf and maps the
 * frame. It then gathers the planes, spreads packed AYUV into three planes where needed and swaps
 * the chroma planes for YV12. Finally it scales into a 32-byte-aligned image in the scaler's RGB32
 * layout. scalerFor keeps one SwsContext in m_context between calls and sets the YUV coefficients
 * and range again only when the context or those colour settings change.
 */
#include "video_frame_picture.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace velmorant::platform {

using Format = QVideoFrameFormat;

/// How libswscale reads a format: its pixel format, whether the frame keeps its chroma planes in the
/// other order (V before U), and what the colours carry; and whether the frame packs alpha, Y, U and V in
/// each pixel's four bytes, which the scaler does not read: they are spread to planes of their own first,
/// the alpha dropped.
struct VideoFramePictures::Source
{
    // The libswscale format the planes are handed over as; for AYUV it is the planar format they
    // are spread into, not the frame's own layout.
    AVPixelFormat format = AV_PIX_FMT_NONE;
    // Set only for YV12, whose planes come Y, V, U: makePicture swaps planes 1 and 2 so the scaler
    // sees U before V.
    bool swapChroma = false;
    // Only YUV sources get colour-space coefficients and range set on the scaler; RGB and grey
    // sources leave the scaler's colour details as they are.
    bool yuv = false;
    // Picks the QImage format of the picture: none gives RGB32, straight ARGB32, premultiplied
    // ARGB32_Premultiplied, while the scaler writes the same RGB32 layout in each case.
    enum class Alpha { none, straight, premultiplied } alpha = Alpha::none;
    // Set only by the two AYUV formats; the premultiplied one is read the same way, since the
    // alpha is dropped anyway.
    bool packedAyuv = false;
};

namespace {

using Source = VideoFramePictures::Source;

// Fields left out keep their defaults, so entries such as XRGB8888 are non-YUV with no alpha; any
// format not listed gives nullopt, which canMakePicture reports as false and makePicture turns
// into a null picture.
std::optional<Source> sourceOf(Format::PixelFormat format)
{
    using Alpha = Source::Alpha;
    // Qt names the packed formats by their bytes in memory, as libswscale does.
    switch (format) {
    case Format::Format_ARGB8888:
        return Source {AV_PIX_FMT_ARGB, false, false, Alpha::straight};
    case Format::Format_ARGB8888_Premultiplied:
        return Source {AV_PIX_FMT_ARGB, false, false, Alpha::premultiplied};
    case Format::Format_XRGB8888:
        return Source {AV_PIX_FMT_0RGB};
    case Format::Format_BGRA8888:
        return Source {AV_PIX_FMT_BGRA, false, false, Alpha::straight};
    case Format::Format_BGRA8888_Premultiplied:
        return Source {AV_PIX_FMT_BGRA, false, false, Alpha::premultiplied};
    case Format::Format_BGRX8888:
        return Source {AV_PIX_FMT_BGR0};
    case Format::Format_ABGR8888:
        return Source {AV_PIX_FMT_ABGR, false, false, Alpha::straight};
    case Format::Format_XBGR8888:
        return Source {AV_PIX_FMT_0BGR};
    case Format::Format_RGBA8888:
        return Source {AV_PIX_FMT_RGBA, false, false, Alpha::straight};
    case Format::Format_RGBX8888:
        return Source {AV_PIX_FMT_RGB0};
    case Format::Format_AYUV:
    case Format::Format_AYUV_Premultiplied:
        // What GStreamer converts 4:4:4 video to for Qt's sink (Theora's, for one).
        return Source {AV_PIX_FMT_YUV444P, false, true, Alpha::none, true};
    case Format::Format_YUV420P:
        return Source {AV_PIX_FMT_YUV420P, false, true};
    case Format::Format_YV12:
        // The same planar layout as YUV420P but with V before U, hence swapChroma.
        return Source {AV_PIX_FMT_YUV420P, true, true};
    case Format::Format_YUV422P:
        return Source {AV_PIX_FMT_YUV422P, false, true};
    case Format::Format_UYVY:
        return Source {AV_PIX_FMT_UYVY422, false, true};
    case Format::Format_YUYV:
        return Source {AV_PIX_FMT_YUYV422, false, true};
    case Format::Format_NV12:
        return Source {AV_PIX_FMT_NV12, false, true};
    case Format::Format_NV21:
        return Source {AV_PIX_FMT_NV21, false, true};
    case Format::Format_P010:
        return Source {AV_PIX_FMT_P010LE, false, true};
    case Format::Format_P016:
        return Source {AV_PIX_FMT_P016LE, false, true};
    case Format::Format_YUV420P10:
        return Source {AV_PIX_FMT_YUV420P10LE, false, true};
    case Format::Format_Y8:
        return Source {AV_PIX_FMT_GRAY8};
    case Format::Format_Y16:
        return Source {AV_PIX_FMT_GRAY16LE};
    default:
        return std::nullopt;
    }
}

/// The coefficients of the frame's colour space; one that is not said is taken as the usual one for its
/// height (HD or not).
int colourSpaceOf(const Format &format)
{
    switch (format.colorSpace()) {
    case Format::ColorSpace_BT601:
        return SWS_CS_ITU601;
    case Format::ColorSpace_BT709:
        return SWS_CS_ITU709;
    case Format::ColorSpace_BT2020:
        return SWS_CS_BT2020;
    default:
        // For example, an unlabelled 1080-line frame gets BT.709 and a 576-line one BT.601.
        return format.frameHeight() > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

/// libswscale writes its rows fastest when each starts on a 32-byte boundary.
constexpr qsizetype RowAlignment = 32;

QImage alignedPicture(QSize size, QImage::Format format)
{
    // Four bytes a pixel, rounded up to a multiple of 32: a width of 100 gives 400 bytes, rounded
    // to 416.
    const qsizetype stride = (qsizetype(size.width()) * 4 + RowAlignment - 1) / RowAlignment * RowAlignment;
    // aligned_alloc needs a size that is a multiple of the alignment, which the stride makes true
    // for any height; on failure the caller gets a null image.
    void *data = std::aligned_alloc(RowAlignment, size_t(stride) * size_t(size.height()));
    if (!data)
        return {};
    // The image owns the buffer: Qt calls std::free on it when the last copy of the image is gone.
    return QImage(static_cast<uchar *>(data), size.width(), size.height(), stride, format, std::free, data);
}

} // namespace

VideoFramePictures::~VideoFramePictures()
{
    // sws_freeContext does nothing for a null context, so an object that never converted a frame
    // is destroyed without a scaler.
    sws_freeContext(m_context);
}

bool VideoFramePictures::canMakePicture(QVideoFrameFormat::PixelFormat format)
{
    return sourceOf(format).has_value();
}

SwsContext *VideoFramePictures::scalerFor(const Format &format, const Source &source, QSize size)
{
    // sws_getCachedContext hands back m_context itself when the sizes and formats match and
    // otherwise frees it and makes a new one; the flags and output format are fixed, so only frame
    // size, source format and target size decide.
    SwsContext *context = sws_getCachedContext(m_context, format.frameWidth(), format.frameHeight(),
                                               source.format, size.width(), size.height(), AV_PIX_FMT_RGB32,
                                               SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!context) {
        // The cached scaler was freed with the failure.
        m_context = nullptr;
        return nullptr;
    }
    // RGB sources record -1, which no SWS_CS value equals.
    const int space = source.yuv ? colourSpaceOf(format) : -1;
    const int fullRange = format.colorRange() == Format::ColorRange_Full ? 1 : 0;
    // A new context starts from default colour details, so they are set again for it, as they are
    // when the frame's colour space or range differs from the last one.
    if (context != m_context || space != m_space || fullRange != m_fullRange) {
        m_context = context;
        m_space = space;
        m_fullRange = fullRange;
        if (source.yuv)
            sws_setColorspaceDetails(context, sws_getCoefficients(space), fullRange,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    return context;
}

QImage VideoFramePictures::makePicture(QVideoFrame frame, QSize size)
{
    const std::optional<Source> source = sourceOf(frame.pixelFormat());
    // map comes last in the chain, so only a frame that was mapped reaches the unmap at the end.
    if (!source || size.isEmpty() || frame.size().isEmpty() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    const Format format = frame.surfaceFormat();
    QImage picture;
    if (SwsContext *context = scalerFor(format, *source, size)) {
        const QImage::Format pictureFormat = source->alpha == Source::Alpha::none ? QImage::Format_RGB32
            : source->alpha == Source::Alpha::straight                            ? QImage::Format_ARGB32
                                                       : QImage::Format_ARGB32_Premultiplied;
        // A failed allocation leaves the picture null; the scale below is then skipped and a null
        // picture returned.
        picture = alignedPicture(size, pictureFormat);
        const uint8_t *planes[4] = {};
        int strides[4] = {};
        // At most four planes, as the scaler takes; unused entries stay null with a zero stride.
        for (int plane = 0; plane < std::min(frame.planeCount(), 4); ++plane) {
            planes[plane] = frame.bits(plane);
            strides[plane] = frame.bytesPerLine(plane);
        }
        std::vector<uint8_t> spread;
        if (source->packedAyuv) {
            const int width = format.frameWidth();
            const int height = format.frameHeight();
            // For example, a 320x240 frame spreads into three planes of 76,800 bytes each, Y, U
            // and V in that order, each row exactly the frame width.
            const size_t planeBytes = size_t(width) * size_t(height);
            spread.resize(3 * planeBytes);
            for (int y = 0; y < height; ++y) {
                const uint8_t *pixel = planes[0] + qsizetype(y) * strides[0];
                // Byte 0 of each pixel is the alpha and is skipped; bytes 1 to 3 go to planes 0 to
                // 2.
                for (int x = 0; x < width; ++x, pixel += 4)
                    for (size_t plane = 0; plane < 3; ++plane)
                        spread[plane * planeBytes + size_t(y) * size_t(width) + size_t(x)] = pixel[plane + 1];
            }
            for (size_t plane = 0; plane < 3; ++plane) {
                planes[plane] = spread.data() + plane * planeBytes;
                strides[plane] = width;
            }
        }
        if (source->swapChroma) {
            std::swap(planes[1], planes[2]);
            std::swap(strides[1], strides[2]);
        }
        // RGB32 is a single plane, so only the first output pointer is set.
        uint8_t *const rows[4] = {picture.isNull() ? nullptr : picture.bits(), nullptr, nullptr, nullptr};
        const int rowStrides[4] = {int(picture.bytesPerLine()), 0, 0, 0};
        // The whole frame height goes in as one slice; sws_scale returns the number of output rows
        // written, and anything short of the target height gives a null picture.
        if (picture.isNull()
            || sws_scale(context, planes, strides, 0, format.frameHeight(), rows, rowStrides)
                != size.height())
            picture = QImage();
    }
    // Reached on every path once the map succeeded, including a scaler that could not be made or a
    // failed scale.
    frame.unmap();
    return picture;
}

} // namespace velmorant::platform
