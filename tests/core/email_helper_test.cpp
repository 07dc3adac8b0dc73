/*
 * Tests EmailHelper's support mail. supportEmailSubject builds a subject from the app name,
 * platform, version, language and last context field, plus an optional suffix. mailUrl
 * percent-encodes each query part of a mailto link, so characters such as & + = ? stay inside
 * their value. sendSupportEmail is checked through a recording URL opener that keeps the link
 * instead of opening it.
 */
#include "core/support/email_helper.h"
#include "support/recording_url_opener.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

TEST(EmailHelper, TheSupportSubjectNamesTheAppItsPlatformVersionLanguageSystemAndKey)
{
    struct Row
    {
        Platform platform;
        QString language;
        std::optional<QString> extra;
        QString subject;
    };
    // Per these rows, only two of the platform values add a "for <platform>" part; the others, and
    // none, leave it out. An empty language still leaves its space, giving "( 12)".
    const Row rows[] = {
        {Platform::twitter, "en-GB", QString(" -Nabc123"),
         "Feedback about Velmorant for Twitter v2.4 (en-GB 12 -Nabc123)"},
        {Platform::twitter, "en-GB", std::nullopt, "Feedback about Velmorant for Twitter v2.4 (en-GB 12)"},
        {Platform::instagram, "de", std::nullopt, "Feedback about Velmorant for Instagram v2.4 (de 12)"},
        {Platform::facebook, "de", std::nullopt, "Feedback about Velmorant v2.4 (de 12)"},
        {Platform::none, "", std::nullopt, "Feedback about Velmorant v2.4 ( 12)"},
    };
    for (const Row &row : rows) {
        const SupportEmailContext context {"Velmorant", row.platform, "2.4", row.language, "12"};
        EXPECT_EQ(EmailHelper::supportEmailSubject(context, row.extra), row.subject);
    }
}

TEST(EmailHelper, TheMailLinkEncodesEveryPartSoThatNoneCutsTheQuery)
{
    const QString subject = QStringLiteral("Feedback about A&B+C=D?E (ja 12 -Nk)");
    const std::optional<QUrl> url
        = EmailHelper::mailUrl(QStringLiteral("support@kelvor.com"), subject, QStringLiteral("é"));
    ASSERT_TRUE(url);
    const QByteArray link = url->toEncoded();
    EXPECT_TRUE(link.startsWith("mailto:?to=support@kelvor.com&subject=Feedback%20about%20A%26B%2BC%3DD%3FE"))
        << link.toStdString();
    EXPECT_TRUE(link.endsWith("&body=%C3%A9")) << link.toStdString();
    // Reading the query back must give exactly three items and the original subject, which shows
    // that no character split a value.
    const QUrlQuery query(*url);
    EXPECT_EQ(query.queryItems().size(), 3);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), subject);

    test::ScopedRecordingUrlOpener opener;
    EmailHelper::sendSupportEmail({"Velmorant", Platform::twitter, "2.4", "en", "12"}, std::nullopt);
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(QUrlQuery(opener->opened[0]).queryItemValue("to", QUrl::FullyDecoded),
              EmailHelper::supportAddress());
    // With no body given, the body item reads back empty.
    EXPECT_EQ(QUrlQuery(opener->opened[0]).queryItemValue("body"), "");
}

} // namespace
} // namespace velmorant
