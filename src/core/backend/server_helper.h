#pragma once

#include "platform/backend/database_reference.h"
#include "platform/backend/remote_functions.h"

#include <memory>
#include <mutex>
#include <optional>

namespace velmorant {

/// The newer gateway to the hosted backend: the database's root reference and a remote-functions client
/// that this gateway never makes (the caller of remote functions makes its own).
class ServerHelper
{
public:
    ServerHelper() = default;

    static ServerHelper &shared();

    /// The root reference of the default database, made on first read (from any thread) and kept.
    platform::DatabaseReference database();
    /// Empty.
    std::shared_ptr<platform::RemoteFunctions> remoteFunctions() const { return {}; }

private:
    std::mutex m_mutex;
    std::optional<platform::DatabaseReference> m_database;
};

} // namespace velmorant
