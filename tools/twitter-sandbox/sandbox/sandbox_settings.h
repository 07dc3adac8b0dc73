#pragma once

#include <QtGlobal>

namespace velmorant::sandbox {

/// What the simulated user does on the authorization page.
enum class AuthorizeMode {
    Approve, // redirect to the callback with the token and a verifier; "oob" callbacks get the PIN page
    Deny, // redirect with "denied=<token>"
    Abandon, // show the page and never redirect
    Pin, // always show the 7-digit PIN, whatever the callback
    Mismatch, // redirect with a token other than the one asked for
};

/// How cursors of follower and friend pages behave while the list changes between two pages.
enum class CursorMode {
    Stable, // a cursor reads the list as it was at the first page
    Shifted, // a cursor is a position in the live list: arrivals repeat ids, departures skip some
};

/// How an uploaded video goes through processing after FINALIZE.
enum class ProcessingScript {
    Normal, // pending, then in_progress, then succeeded, one step per STATUS after check_after_secs
    Instant, // no processing_info at all: usable at once
    Failing, // pending, in_progress, then failed with an error
};

/// The behaviour switches of the server that are not rate limits or faults.
struct SandboxSettings
{
    AuthorizeMode authorizeMode = AuthorizeMode::Approve;
    /// The account that signs in on the authorization page; 0 for the demo account.
    qint64 authorizingUserId = 0;
    /// Refuse requests whose oauth_timestamp is more than 5 minutes off the server clock (code 135), as the
    /// service does; a scenario turns it off only to reproduce a lenient server.
    bool checkTimestamps = true;
    /// Refuse a nonce used before by the same consumer and token within the time-stamp window (code 32).
    bool checkNonces = true;
    CursorMode cursorMode = CursorMode::Stable;
    ProcessingScript processing = ProcessingScript::Normal;
    /// Posting limits: status updates per 3 hours and follows per day, per account.
    int statusUpdateLimit = 300;
    int followLimit = 400;
};

} // namespace velmorant::sandbox
