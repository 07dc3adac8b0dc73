#pragma once

#include "platform/images/image.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant::platform {

/// Decoded pictures shared between threads, so that a picture is decoded once however many threads ask
/// for it: a thread that asks for one another thread is decoding gets that decoding's result when it ends
/// instead of starting its own. What is kept is bounded in bytes, the least recently asked for going
/// first; a picture larger than a set part of the bound is handed out but not kept, and neither is a miss.
class DecodedPictureCache
{
public:
    using Decode = std::function<std::optional<Image>()>;

    DecodedPictureCache(qsizetype maxBytes, qsizetype maxPictureBytes);
    ~DecodedPictureCache();
    DecodedPictureCache(const DecodedPictureCache &) = delete;
    DecodedPictureCache &operator=(const DecodedPictureCache &) = delete;

    /// The picture kept under the key; else, when another thread is decoding it, that thread's result;
    /// else what `decode` gives, kept when small enough.
    std::optional<Image> obtain(const QString &key, const Decode &decode);
    /// Forgets what is kept; the decodings under way end for those who asked but are not kept.
    void clear();
    /// The bytes of the pictures kept.
    qsizetype keptBytes() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace velmorant::platform
