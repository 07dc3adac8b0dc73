/*
 * Serves generated JPEGs for two routes on the picture host: profile pictures in several size
 * variants and the pictures attached to tweets. Each handler looks up the id from its route
 * capture in the world, works out the picture's dimensions, and asks the picture renderer for a
 * JPEG keyed by that id and size. Anything it cannot resolve gets a plain-text 404.
 */
#include "image_endpoints.h"

#include "picture_renderer.h"
#include "request_context.h"
#include "router.h"
#include "world.h"

namespace velmorant::sandbox {

namespace {
const QByteArray JpegType = "image/jpeg";

HttpResponse notFound()
{
    return HttpResponse::withBody(404, "text/plain", "Not Found");
}

/// The picture sizes of the profile-picture variants; the original has no suffix.
int variantSize(const QString &variant)
{
    // The suffix follows the user's picture stem; with stem "abc", the file "abc_bigger" gives
    // "_bigger" and a size of 73.
    if (variant == "_normal")
        return 48;
    if (variant == "_bigger")
        return 73;
    if (variant == "_reasonably_small")
        return 128;
    if (variant == "_400x400")
        return 400;
    if (variant.isEmpty())
        return 512;
    // 0 marks an unknown suffix, which the caller answers with 404.
    return 0;
}

HttpResponse profilePicture(RequestContext &context)
{
    const std::optional<qint64> id = RequestContext::parseId(context.captures.value(0));
    const std::optional<UserRecord> user = id ? context.services.world.user(*id) : std::nullopt;
    const QString file = context.captures.value(1);
    // The file name must begin with this user's stem, so another user's file name under this id is
    // not found.
    if (!user || !file.startsWith(user->pictureStem))
        return notFound();
    const int size = variantSize(file.mid(user->pictureStem.size()));
    if (size == 0)
        return notFound();
    // Profile pictures are square, and the user id keys the rendered image.
    return HttpResponse::withBody(200, JpegType,
                                  context.services.pictures.jpeg(quint64(user->id), size, size));
}

HttpResponse mediaPicture(RequestContext &context)
{
    const std::optional<qint64> id = RequestContext::parseId(context.captures.value(0));
    if (!id)
        return notFound();
    int width = 0;
    int height = 0;
    // Searches the media of the tweet that holds this media id and keeps the dimensions of the
    // matching entry.
    if (const TweetRecord *tweet = context.services.world.tweets().tweetWithMedia(*id)) {
        for (const MediaRecord &media : tweet->media) {
            if (media.id == *id) {
                width = media.width;
                height = media.height;
            }
        }
    }
    // An unknown id, or media without a positive size, is not found.
    if (width <= 0 || height <= 0)
        return notFound();
    return HttpResponse::withBody(200, JpegType, context.services.pictures.jpeg(quint64(*id), width, height));
}
} // namespace

void ImageEndpoints::install(Router &router)
{
    // The first capture is the user id and the second is the file name without ".jpg"; the name
    // allows only letters, digits and underscores.
    router.add(Host::Images, {"GET"}, "/profile_images/([0-9]+)/([A-Za-z0-9_]+)\\.jpg", Signing::None, {},
               profilePicture);
    router.add(Host::Images, {"GET"}, "/media/([0-9]+)\\.jpg", Signing::None, {}, mediaPicture);
}

} // namespace velmorant::sandbox
