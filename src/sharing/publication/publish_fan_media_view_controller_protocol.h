#pragma once

#include "publish_media_view_controller_protocol.h"

namespace velmorant {

/// What a screen that publishes a picture of the user's fans adopts. It refines the publication of one
/// picture and adds no operations: the proposed message and the fans' tags are built by the base, from the
/// "publishFanMedia" settings the adopter fills in.
class PublishFanMediaViewControllerProtocol : public PublishMediaViewControllerProtocol
{
};

} // namespace velmorant
