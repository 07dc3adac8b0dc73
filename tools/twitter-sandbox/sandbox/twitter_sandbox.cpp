/*
 * Runs the simulated service: one router filled by every endpoint group, and one HTTP server per
 * host, all sharing the scheduler. Each arriving request goes through handle, which logs it, finds
 * its route, verifies the OAuth signature, takes a rate-limit slot, draws a fault and runs the
 * route's handler. Every request that is not hung leaves through answer, which spoils the body as
 * the fault demands, records the status and responds at once or after a scheduled delay. Hung
 * exchanges stay in m_hung until stop clears them or stopListening drops those no longer waiting.
 */
#include "twitter_sandbox.h"

#include "api_error.h"
#include "application_endpoints.h"
#include "friendship_endpoints.h"
#include "graph_endpoints.h"
#include "http_server.h"
#include "image_endpoints.h"
#include "oauth_endpoints.h"
#include "oauth_verifier.h"
#include "request_context.h"
#include "request_fields.h"
#include "status_endpoints.h"
#include "timeline_endpoints.h"
#include "upload_endpoints.h"
#include "user_endpoints.h"
#include "video_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmorant::sandbox {

namespace {
std::shared_ptr<platform::Scheduler> chosenScheduler(const std::shared_ptr<platform::Scheduler> &given)
{
    return given ? given : platform::Scheduler::sharedPointer();
}

// The same seed and salt always give the same characters, so derived consumer credentials repeat
// from run to run; sizeof(alphabet) - 1 leaves out the terminating NUL, so each character is one
// of the 62 letters and digits.
QString seededText(quint64 seed, quint64 salt, int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    SeededRandom random(SeededRandom::hash(seed, salt, 0xC0));
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[random.below(sizeof(alphabet) - 1)]);
    return text;
}

int hostIndex(Host host)
{
    return int(host);
}

/// Each host reads no more than its largest documented request, and holds few connections where each
/// may carry megabytes.
HttpServerLimits limits(Host host)
{
    // The upload host reads UploadEndpoints::MaxRequestBytes, 5242880 / 3 * 4 + 8 + 65536 =
    // 7056048 bytes, enough for a largest segment sent as Base64.
    HttpServerLimits limits;
    switch (host) {
    case Host::Rest:
        limits.maxBodyBytes = 1024 * 1024;
        limits.maxConnections = 64;
        break;
    case Host::Upload:
        limits.maxBodyBytes = UploadEndpoints::MaxRequestBytes;
        limits.maxConnections = 16;
        break;
    case Host::Images:
        limits.maxBodyBytes = 64 * 1024;
        limits.maxConnections = 64;
        break;
    }
    return limits;
}

/// The body of an answer replaced by one a client must survive.
void spoilBody(HttpResponse &response, const Fault &fault)
{
    // Kinds without a case here leave the response as it is; every kind that replaces or cuts the
    // body also forces status 200, so the client sees a success whose body it cannot use.
    switch (fault.kind) {
    case Fault::Kind::NonJsonBody:
        response.status = 200;
        response.headers.set("content-type", "text/html;charset=utf-8");
        response.body = "<html><body><h1>Something is technically wrong.</h1></body></html>";
        break;
    case Fault::Kind::TruncatedBody:
        response.status = 200;
        response.body.truncate(response.body.size() / 2);
        break;
    case Fault::Kind::EmptyBody:
        response.status = 200;
        response.body.clear();
        break;
    case Fault::Kind::WrongShapeBody: {
        response.status = 200;
        // A body that is not valid JSON parses to a null document, which is not an array, so it
        // goes out as [{}]; an array becomes {"result": [...]} and an object becomes a one-element
        // array.
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        const QJsonDocument swapped = document.isArray()
            ? QJsonDocument(QJsonObject {{"result", document.array()}})
            : QJsonDocument(QJsonArray {document.object()});
        response.body = swapped.toJson(QJsonDocument::Compact);
        break;
    }
    case Fault::Kind::ReplacedBody:
        response.status = 200;
        response.body = fault.body;
        break;
    case Fault::Kind::DropMidBody:
        response.delivery = HttpResponse::Delivery::DropMidBody;
        break;
    default:
        break;
    }
}
} // namespace

// With no key or secret given, 25 and 50 seeded characters (salts 1 and 2) are used, so sandboxes
// built from the same seed accept the same credentials. m_world's anchor reads m_scheduler, which
// works because m_scheduler is declared before m_world; m_verifier likewise depends on m_tokens
// and m_settings being declared ahead of it.
TwitterSandbox::TwitterSandbox(SandboxOptions options)
    : m_scheduler(chosenScheduler(options.scheduler))
    , m_consumerKey(options.consumerKey.isEmpty() ? seededText(options.world.seed, 1, 25)
                                                  : options.consumerKey)
    , m_consumerSecret(options.consumerSecret.isEmpty() ? seededText(options.world.seed, 2, 50)
                                                        : options.consumerSecret)
    , m_world(options.world, options.world.anchorMsecs.value_or(m_scheduler->nowMsecsSinceEpoch()))
    , m_tokens(options.world.seed)
    , m_verifier(std::make_unique<OAuthVerifier>(m_tokens, m_settings))
    , m_alive(std::make_shared<bool>(true))
{
    m_tokens.addConsumer(m_consumerKey, m_consumerSecret);
    OAuthEndpoints::install(m_router);
    UserEndpoints::install(m_router);
    TimelineEndpoints::install(m_router);
    StatusEndpoints::install(m_router);
    FriendshipEndpoints::install(m_router);
    GraphEndpoints::install(m_router);
    UploadEndpoints::install(m_router);
    ImageEndpoints::install(m_router);
    VideoEndpoints::install(m_router);
    ApplicationEndpoints::install(m_router);
    for (const Host host : {Host::Rest, Host::Upload, Host::Images}) {
        m_servers[hostIndex(host)] = std::make_unique<HttpServer>(
            [this, host](const std::shared_ptr<HttpExchange> &exchange) { handle(host, exchange); },
            limits(host), m_scheduler);
    }
}

TwitterSandbox::~TwitterSandbox()
{
    // Clearing and closing here runs before the members are destroyed; latency timers still
    // pending are kept from responding because m_alive expires with this object.
    stop();
}

bool TwitterSandbox::start()
{
    // On the first listener that fails, stop closes the ones already opened, so start leaves all
    // three hosts listening or none.
    for (const auto &server : m_servers) {
        if (!server->listen(server->port())) {
            stop();
            return false;
        }
    }
    return true;
}

void TwitterSandbox::stop()
{
    m_hung.clear();
    for (const auto &server : m_servers)
        server->close();
}

HttpServer *TwitterSandbox::server(Host host) const
{
    return m_servers[hostIndex(host)].get();
}

quint16 TwitterSandbox::port(Host host) const
{
    return server(host)->port();
}

QUrl TwitterSandbox::baseUrl(Host host) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port(host)));
}

const AccessToken &TwitterSandbox::issueAccessToken(qint64 userId)
{
    return m_tokens.issueAccessToken(userId, m_consumerKey, m_scheduler->nowMsecsSinceEpoch());
}

void TwitterSandbox::stopListening(Host host)
{
    server(host)->close();
    // Hung exchanges whose connections were closed are no longer waiting and are dropped; those on
    // other hosts stay parked.
    m_hung.erase(std::remove_if(m_hung.begin(), m_hung.end(), [](const auto &e) { return !e->isWaiting(); }),
                 m_hung.end());
}

bool TwitterSandbox::resumeListening(Host host)
{
    return server(host)->listen(server(host)->port());
}

int TwitterSandbox::requestsInFlight() const
{
    int count = 0;
    for (const auto &server : m_servers)
        count += server->waitingExchanges();
    return count;
}

qint64 TwitterSandbox::connectionsAccepted(Host host) const
{
    return server(host)->acceptedConnections();
}

qint64 TwitterSandbox::bufferedRequestBytes() const
{
    qint64 bytes = 0;
    for (const auto &server : m_servers)
        bytes += server->bufferedBytes();
    return bytes;
}

LogEntry &TwitterSandbox::logArrival(Host host, const HttpRequest &request, const RequestFields &fields,
                                     qint64 nowMsecs)
{
    LogEntry entry;
    entry.simulatedTime = QDateTime::fromMSecsSinceEpoch(nowMsecs, Qt::UTC);
    entry.wallTime = QDateTime::currentDateTimeUtc();
    entry.host = host;
    entry.method = QString::fromLatin1(request.method);
    entry.path = QString::fromUtf8(request.path);
    entry.query = fields.query();
    entry.headers = request.headers.fields();
    // The arriving request is already counted as waiting, so one is subtracted; the max keeps the
    // figure at zero or above.
    entry.inFlightAtArrival = std::max(0, requestsInFlight() - 1); // this request is already waiting
    for (const FormField &field : fields.form()) {
        const bool large = field.value.size() > RequestLog::LargeFieldBytes;
        entry.fields.append({field.name, large ? QString() : field.text(), field.value.size(), large});
    }
    for (const MultipartPart &part : fields.parts()) {
        const bool data = !part.fileName.isEmpty() || part.data.size() > RequestLog::LargeFieldBytes
            || (!part.contentType.isEmpty() && !part.contentType.startsWith("text/"));
        entry.fields.append(
            {part.name, data ? QString() : QString::fromUtf8(part.data), part.data.size(), data});
    }
    // The caller holds the returned reference and fills in verdict, family, fault and status as
    // the request proceeds.
    return m_log.append(std::move(entry));
}

void TwitterSandbox::handle(Host host, const std::shared_ptr<HttpExchange> &exchange)
{
    const HttpRequest &request = exchange->request();
    const qint64 now = m_scheduler->nowMsecsSinceEpoch();
    const RequestFields fields = RequestFields::read(request);
    LogEntry &entry = logArrival(host, request, fields, now);
    const Router::Match match = m_router.find(host, request.method, request.path);

    OAuthCheck check;
    // A matched route declares its own signing; an unmatched path needs none on the picture host
    // but an access-token signature elsewhere, so an unsigned request for an unknown REST path is
    // refused by the verifier before it could reach the 404.
    const Signing signing
        = match.route ? match.route->signing : (host == Host::Images ? Signing::None : Signing::AccessToken);
    if (signing != Signing::None) {
        check = m_verifier->verify(request, fields, signing, exchange->localPort(), now);
        entry.verdict = check.verdict;
        entry.userId = check.userId;
        if (!check.isValid())
            return answer(exchange, entry, check.failure(), {});
    }
    if (!match.route) {
        return answer(exchange, entry,
                      host == Host::Images ? HttpResponse::withBody(404, "text/plain", "Not Found")
                                           : ApiError::pageDoesNotExist(),
                      {});
    }

    std::optional<RateLimiter::Window> window;
    const QString &family = match.route->family;
    // Routes with an empty family are never limited, nor is any route while the limiter's switches
    // are off; window then stays empty and no rate-limit headers are added.
    if (!family.isEmpty() && m_rateLimits.switches().enabled) {
        entry.family = family;
        const RateLimiter::Verdict verdict = m_rateLimits.take(check.token, family, now);
        window = verdict.window;
        if (!verdict.allowed) {
            HttpResponse refusal = ApiError::rateLimitExceeded();
            m_rateLimits.addHeaders(refusal.headers, *window, now);
            return answer(exchange, entry, std::move(refusal), {});
        }
    }

    const Fault fault = m_faults.next(host, entry.method, entry.path);
    entry.fault = fault.kind;
    HttpResponse response;
    if (fault.kind == Fault::Kind::Hang) {
        // A hang never answers: the exchange is parked in m_hung and the log is notified with no
        // status set.
        m_hung.push_back(exchange);
        m_log.notify(entry);
        return;
    }
    if (fault.kind == Fault::Kind::Status) {
        response = ApiError::error(fault.status, fault.code, fault.message);
        // An injected 429 reports a spent window: remaining 0, with the real limit and reset when
        // the route has a window, otherwise the family's default limit and a reset one window from
        // now.
        if (fault.status == 429) {
            const RateLimiter::Window spent {window ? window->limit : RateLimiter::defaultLimit(family), 0,
                                             window ? window->resetMsecs : now + RateLimiter::WindowMsecs};
            window = spent;
        }
    } else {
        SandboxServices services {
            m_world,   m_tokens,   m_media,      m_pictures, m_clips,
            m_posting, m_settings, m_rateLimits, m_router,   baseUrl(Host::Images).toString()};
        RequestContext context {request, fields, match.captures, check, now, entry, services};
        response = match.route->handler(context);
    }
    if (window)
        m_rateLimits.addHeaders(response.headers, *window, now);
    answer(exchange, entry, std::move(response), fault);
}

void TwitterSandbox::answer(const std::shared_ptr<HttpExchange> &exchange, LogEntry &entry,
                            HttpResponse response, const Fault &fault)
{
    // Spoiling runs before the status is recorded, so the log shows the status the client actually
    // gets.
    spoilBody(response, fault);
    entry.status = response.status;
    m_log.notify(entry);
    if (fault.kind == Fault::Kind::Latency) {
        // A delayed answer holds only a weak reference to m_alive, so a timer firing after the
        // sandbox is destroyed does not respond; the lambda keeps its own copy of the response and
        // a shared reference to the exchange until then.
        const std::weak_ptr<bool> alive = m_alive;
        m_scheduler->postAfter(fault.delay, [alive, exchange, response] {
            if (!alive.expired())
                exchange->respond(response);
        });
        return;
    }
    exchange->respond(std::move(response));
}

} // namespace velmorant::sandbox
