#pragma once

#include "photo_browser_photo.h"

#include <QtGlobal>
#include <optional>

namespace velmorant {

class PhotoBrowserViewController;

/// What a photo browser asks of the screen that opens it: the photos, and what the user does with them.
class PhotoBrowserDelegate
{
public:
    virtual ~PhotoBrowserDelegate() = default;

    virtual qint64 numberOfPhotosInPhotoBrowser(PhotoBrowserViewController &browser) = 0;
    virtual PhotoBrowserPhoto photoAtIndex(PhotoBrowserViewController &browser, qint64 index) = 0;
    /// The grid's picture of the photo; the photo itself when none is given.
    virtual std::optional<PhotoBrowserPhoto> thumbPhotoAtIndex(PhotoBrowserViewController &, qint64)
    {
        return std::nullopt;
    }
    /// Whether the photo starts selected when the browser loads its photos.
    virtual bool isPhotoSelectedAtIndex(PhotoBrowserViewController &, qint64) { return false; }
    /// The user selected or deselected the photo; the browser has already kept the new state.
    virtual void photoAtIndexSelectedChanged(PhotoBrowserViewController &, qint64, bool) { }
    /// The action button was tapped on the photo. False lets the browser share the photo itself.
    virtual bool actionButtonPressedForPhotoAtIndex(PhotoBrowserViewController &, qint64) { return false; }
    /// The photo at the index came on view.
    virtual void didDisplayPhotoAtIndex(PhotoBrowserViewController &, qint64) { }
};

} // namespace velmorant
