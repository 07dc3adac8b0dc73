/*
 * Keeps decoded pictures under one mutex, in a QCache whose cost is bytes, and records each
 * decoding under way as a shared future under its key. obtain() looks up under the lock and, when
 * no decoding is under way, registers its own promise. It then decodes with the lock released,
 * takes the lock again to keep the result, and fulfils the promise. clear() moves the generation
 * on, so a decoding begun before it neither removes later entries nor keeps its picture.
 */
#include "decoded_picture_cache.h"

#include <QCache>
#include <QHash>
#include <future>
#include <mutex>

namespace velmorant::platform {

struct DecodedPictureCache::State
{
    State(qsizetype maxBytes, qsizetype maxPictureBytes)
        : maxPictureBytes(maxPictureBytes)
        , kept(maxBytes)
    {}

    const qsizetype maxPictureBytes;
    mutable std::mutex mutex;
    QCache<QString, Image> kept; // costs in bytes
    QHash<QString, std::shared_future<std::optional<Image>>> underWay;
    // Moves on with each clear(), so that a decoding begun before it is not kept after it.
    quint64 generation = 0;
};

DecodedPictureCache::DecodedPictureCache(qsizetype maxBytes, qsizetype maxPictureBytes)
    : m_state(std::make_unique<State>(maxBytes, maxPictureBytes))
{}

DecodedPictureCache::~DecodedPictureCache() = default;

std::optional<Image> DecodedPictureCache::obtain(const QString &key, const Decode &decode)
{
    State &s = *m_state;
    std::shared_future<std::optional<Image>> elsewhere;
    std::promise<std::optional<Image>> result;
    quint64 generation = 0;
    {
        std::lock_guard lock(s.mutex);
        // A hit hands out a copy of the kept picture, and QCache counts it as most recently used.
        if (const Image *picture = s.kept.object(key))
            return *picture;
        if (const auto found = s.underWay.constFind(key); found != s.underWay.cend()) {
            elsewhere = *found;
        } else {
            // Registered before the lock is released, so a thread asking for the same key after
            // this point waits on this promise.
            s.underWay.insert(key, result.get_future().share());
            generation = s.generation;
        }
    }
    // Waiting for the decoding under way takes at most what is left of it, less than decoding it again.
    if (elsewhere.valid())
        return elsewhere.get();

    // Decodes outside the lock, so other keys are looked up and decoded meanwhile.
    std::optional<Image> picture = decode();
    {
        std::lock_guard lock(s.mutex);
        // After a clear(), the entry under this key may belong to a decoding begun since, so it is
        // left in place.
        if (generation == s.generation) {
            s.underWay.remove(key);
            // At least one byte, so that even an empty bitmap costs something in the cache.
            const qsizetype bytes = picture ? std::max<qsizetype>(1, picture->bitmap().sizeInBytes()) : 0;
            if (picture && bytes <= s.maxPictureBytes)
                s.kept.insert(key, new Image(*picture), bytes);
        }
    }
    // Waiters get the picture even when it was too large to keep or a clear() intervened.
    result.set_value(picture);
    return picture;
}

void DecodedPictureCache::clear()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->generation;
    m_state->kept.clear();
    m_state->underWay.clear();
}

qsizetype DecodedPictureCache::keptBytes() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->kept.totalCost();
}

} // namespace velmorant::platform
