#pragma once

#include "platform/images/image.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace velmorant {

/// A photo the browser shows: a picture at hand or the address to load it from, with its caption.
struct PhotoBrowserPhoto
{
    QUrl url;
    std::optional<platform::Image> image;
    QString caption;

    static PhotoBrowserPhoto withURL(QUrl url, QString caption = {})
    {
        return {std::move(url), std::nullopt, std::move(caption)};
    }
    static PhotoBrowserPhoto withImage(platform::Image image, QString caption = {})
    {
        return {QUrl(), std::move(image), std::move(caption)};
    }
};

} // namespace velmorant
