#pragma once

#include <QtGlobal>

namespace velmorant {

class PhotoBrowserViewController;

/// Shares the browser's photo at full size and alone, without the tweet's text: with the text the sheet
/// would offer to mail the text without the photo. The sheet comes on a later turn of the main queue,
/// once the photo is had, over the root screen of the browser's window; on the tablet it hangs from the
/// browser's action button. Nothing comes when the photo cannot be had or the browser is gone.
void sharePhotoAlone(PhotoBrowserViewController &browser, qint64 index);

} // namespace velmorant
