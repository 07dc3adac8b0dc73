#pragma once

#include "fault_injector.h"
#include "media_store.h"
#include "picture_renderer.h"
#include "platform/dispatch/scheduler.h"
#include "posting_limits.h"
#include "rate_limiter.h"
#include "request_log.h"
#include "router.h"
#include "sandbox_host.h"
#include "sandbox_settings.h"
#include "token_store.h"
#include "video_clips.h"
#include "world.h"

#include <QUrl>
#include <memory>

namespace velmorant::sandbox {

class HttpExchange;
class HttpServer;
class OAuthVerifier;

struct SandboxOptions
{
    WorldOptions world;
    /// The one consumer the server knows; empty: values derived from the seed.
    QString consumerKey;
    QString consumerSecret;
    /// The clock and timers of the server (time stamps, windows, latency); none: the app's scheduler.
    std::shared_ptr<platform::Scheduler> scheduler;
};

/// The simulated Twitter 1.1 service: a REST host (with the OAuth endpoints), an upload host and a
/// picture host that also serves the videos, each on its own loopback port. Every signed request is
/// verified; answers come from a seeded world, under rate-limit windows and injected faults, and every
/// request is logged. Serves on the thread that creates it; all control calls belong on that thread too.
class TwitterSandbox
{
public:
    explicit TwitterSandbox(SandboxOptions options = {});
    ~TwitterSandbox();
    TwitterSandbox(const TwitterSandbox &) = delete;
    TwitterSandbox &operator=(const TwitterSandbox &) = delete;

    /// Listens on three free loopback ports; false when one of them cannot be opened.
    bool start();
    void stop();

    quint16 port(Host host) const;
    /// "http://127.0.0.1:<port>".
    QUrl baseUrl(Host host) const;
    QString consumerKey() const { return m_consumerKey; }
    QString consumerSecret() const { return m_consumerSecret; }
    qint64 demoUserId() const { return m_world.demoUserId(); }

    /// An access token for a user, as a finished sign-in would give.
    const AccessToken &issueAccessToken(qint64 userId);

    /// Closes a host's listener and its connections: new connections are refused until it resumes.
    void stopListening(Host host);
    bool resumeListening(Host host);
    /// Requests that arrived and are still waiting for their answers (latency, hangs).
    int requestsInFlight() const;
    /// TCP connections accepted on a host so far.
    qint64 connectionsAccepted(Host host) const;
    /// Bytes of requests still arriving, over all hosts.
    qint64 bufferedRequestBytes() const;

    World &world() { return m_world; }
    TokenStore &tokens() { return m_tokens; }
    MediaStore &media() { return m_media; }
    VideoClips &clips() { return m_clips; }
    RateLimiter &rateLimits() { return m_rateLimits; }
    FaultInjector &faults() { return m_faults; }
    RequestLog &log() { return m_log; }
    SandboxSettings &settings() { return m_settings; }
    platform::Scheduler &scheduler() { return *m_scheduler; }

private:
    void handle(Host host, const std::shared_ptr<HttpExchange> &exchange);
    void answer(const std::shared_ptr<HttpExchange> &exchange, LogEntry &entry, HttpResponse response,
                const Fault &fault);
    LogEntry &logArrival(Host host, const HttpRequest &request, const class RequestFields &fields,
                         qint64 nowMsecs);
    HttpServer *server(Host host) const;

    std::shared_ptr<platform::Scheduler> m_scheduler;
    QString m_consumerKey;
    QString m_consumerSecret;
    World m_world;
    TokenStore m_tokens;
    MediaStore m_media;
    PictureRenderer m_pictures;
    VideoClips m_clips;
    PostingLimits m_posting;
    SandboxSettings m_settings;
    RateLimiter m_rateLimits;
    FaultInjector m_faults;
    RequestLog m_log;
    Router m_router;
    std::unique_ptr<OAuthVerifier> m_verifier;
    std::unique_ptr<HttpServer> m_servers[3];
    std::vector<std::shared_ptr<HttpExchange>> m_hung;
    std::shared_ptr<bool> m_alive;
};

} // namespace velmorant::sandbox
