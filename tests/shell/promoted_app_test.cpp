/*
 * Checks how a promoted app is chosen and shown. The first tests call choosePromotedApp directly,
 * with a PromotionState and a PromotionSchedule parsed from JSON that maps flow nodes to keys (a
 * session number or a rule) and their positions. They also compare the parser against an ordered
 * JSON tree reading of the same text. The fixture tests go through PromotedApp::showPromotedApp,
 * which reads the promoted list and positions from remote values and refuses while another pop-up
 * is up. It serves a pending promotedapp link before the schedule and records each scheduled
 * promotion's session in a persistent map. The last tests check the details pop-up's button,
 * features, figures and download text.
 */
#include "core/utils/utils.h"
#include "growth_fixture.h"
#include "shell/catalogue/app_catalogue.h"
#include "shell/catalogue/app_manager.h"
#include "shell/growth/app_details_view_controller.h"
#include "shell/growth/promoted_app.h"
#include "shell/growth/promotion_schedule.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using Node = UserFlowManager::Node;

// Catalogue app IDs for the app-level tests; the link test relies on the second one's scheme, as
// noted beside it.
const QString kTagorelleIg = QStringLiteral("5830416279"); // tagorelle://
const QString kTagorelleTw = QStringLiteral("5830462714"); // tagorelletw://
const QString kSecuvant = QStringLiteral("1562093847"); // secuvant://

// ---- The choice, on plain inputs

struct ChoiceCase
{
    const char *what;
    const char *schedule; // nullptr: none
    const char *node;
    // Current session number, matched against session keys and compared with rule thresholds and
    // past promotions.
    qint64 session;
    // App ID to the session it was last promoted in; a stored session later than the current one
    // blocks that app.
    QHash<QString, qint64> promoted;
    // Apps counted as installed: left out of session-key positions unless promoted before, but
    // still counted by rule positions.
    QSet<QString> installed;
    // The app ID the choice should return, or nullopt for no promotion.
    std::optional<QString> expected;
};

// A session key such as "3" matches only that session. A rule key ">N:M" matches sessions after N
// and needs at least M sessions since the app was last promoted, or 8 when M is missing or
// unreadable. With ">5" or ">5;x" and a promotion at 6, session 13 is 7 apart and refused, while
// 14 is allowed.
TEST(PromotionSchedule, ChoosesByTheSessionOrTheFirstRuleKeyInDocumentOrder)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    // With installed {a} and {"2":0}, session-key positions run over the eligible list [b, c], so
    // 0 gives b. With {">1":0} and installed {b}, rule positions run over [a, b, c], so 0 gives a.
    // With ">7":2,">2":0 at session 9 both rules match, and the first written, >7, picks c.
    const ChoiceCase cases[] = {
        {"session key at its node", R"({"firstFeatureEnd":{"3":0}})", "firstFeatureEnd", 3, {}, {}, a},
        {"session key, already promoted this session",
         R"({"firstFeatureEnd":{"3":0}})",
         "firstFeatureEnd",
         3,
         {{a, 3}},
         {},
         std::nullopt},
        {"session key, another session",
         R"({"firstFeatureEnd":{"3":0}})",
         "firstFeatureEnd",
         4,
         {},
         {},
         std::nullopt},
        {"session key, another node",
         R"({"firstFeatureEnd":{"3":0}})",
         "startupEnd",
         3,
         {},
         {},
         std::nullopt},
        {"session key counts in the eligible list: an installed app never promoted is left out",
         R"({"startupEnd":{"2":0}})",
         "startupEnd",
         2,
         {},
         {a},
         b},
        {"an installed app promoted before stays in the eligible list and is not promoted",
         R"({"startupEnd":{"2":0}})",
         "startupEnd",
         2,
         {{a, 1}},
         {a},
         std::nullopt},
        {"session key beyond the eligible list",
         R"({"startupEnd":{"2":3}})",
         "startupEnd",
         2,
         {},
         {},
         std::nullopt},
        {"a stored later session blocks",
         R"({"startupEnd":{"2":1}})",
         "startupEnd",
         2,
         {{b, 7}},
         {},
         std::nullopt},
        {"1.0 is a whole number", R"({"startupEnd":{"2":1.0}})", "startupEnd", 2, {}, {}, b},
        {"a negative position promotes nothing",
         R"({"startupEnd":{"2":-1}})",
         "startupEnd",
         2,
         {},
         {},
         std::nullopt},
        {"rule >5:10, session 5", R"({"startupEnd":{">5:10":1}})", "startupEnd", 5, {}, {}, std::nullopt},
        {"rule >5:10, session 6", R"({"startupEnd":{">5:10":1}})", "startupEnd", 6, {}, {}, b},
        {"rule >5:10, installed", R"({"startupEnd":{">5:10":1}})", "startupEnd", 6, {}, {b}, std::nullopt},
        {"rule >5:10, 9 sessions after",
         R"({"startupEnd":{">5:10":1}})",
         "startupEnd",
         15,
         {{b, 6}},
         {},
         std::nullopt},
        {"rule >5:10, 10 sessions after", R"({"startupEnd":{">5:10":1}})", "startupEnd", 16, {{b, 6}}, {}, b},
        {"rule with blanks",
         R"({"startupEnd":{"> 5 : 10":1}})",
         "startupEnd",
         15,
         {{b, 6}},
         {},
         std::nullopt},
        {"rule >5 keeps 8 sessions apart",
         R"({"startupEnd":{">5":1}})",
         "startupEnd",
         13,
         {{b, 6}},
         {},
         std::nullopt},
        {"rule >5 after 8 sessions", R"({"startupEnd":{">5":1}})", "startupEnd", 14, {{b, 6}}, {}, b},
        {"rule >5;x keeps 8 too",
         R"({"startupEnd":{">5;x":1}})",
         "startupEnd",
         13,
         {{b, 6}},
         {},
         std::nullopt},
        {"rule positions count in the promoted list, installed apps included",
         R"({"startupEnd":{">1":0}})",
         "startupEnd",
         2,
         {},
         {b},
         a},
        {"rule N is no integer", R"({"startupEnd":{">x:3":0}})", "startupEnd", 9, {}, {}, std::nullopt},
        {"a session key wins over a rule", R"({"startupEnd":{">1":2,"4":0}})", "startupEnd", 4, {}, {}, a},
        {"two rules out of sorted order: the first written",
         R"({"startupEnd":{">7":2,">2":0}})",
         "startupEnd",
         9,
         {},
         {},
         c},
        {"neither a session key nor a rule key",
         R"({"startupEnd":{"9":0}})",
         "startupEnd",
         3,
         {},
         {},
         std::nullopt},
        {"no node", R"({"firstFeatureEnd":{"3":0}})", "appLaunch", 3, {}, {}, std::nullopt},
        {"no schedule: nothing at the start", nullptr, "startupEnd", 3, {}, {}, std::nullopt},
        {"no schedule: the first never promoted, not installed",
         nullptr,
         "firstFeatureEnd",
         3,
         {{a, 1}},
         {b},
         c},
        {"1.5 is no whole number: no schedule",
         R"({"startupEnd":{"2":1.5}})",
         "firstFeatureEnd",
         2,
         {},
         {},
         a},
        {"a text value: no schedule", R"({"startupEnd":{"2":"1"}})", "startupEnd", 2, {}, {}, std::nullopt},
        {"a node that is no object: no schedule", R"({"startupEnd":[1]})", "firstFeatureEnd", 2, {}, {}, a},
    };
    // Every row uses the same promoted list [a, b, c]; only installed apps, past promotions and
    // the session vary.
    for (const ChoiceCase &row : cases) {
        PromotionState state;
        state.promoted = {a, b, c};
        state.installed = row.installed;
        state.lastPromotedSession = row.promoted;
        state.session = row.session;
        // A row without a schedule, or one whose text fails to parse, passes nullopt and takes the
        // fallback: nothing at startupEnd, and elsewhere the first app never promoted and not
        // installed (promoted a and installed b give c).
        const auto schedule = row.schedule ? PromotionSchedule::parse(row.schedule) : std::nullopt;
        EXPECT_EQ(choosePromotedApp(QString::fromLatin1(row.node), state, schedule), row.expected)
            << row.what;
    }
}

TEST(PromotionSchedule, KeepsTheDocumentsKeyOrder)
{
    // The key "z" is neither a session nor a rule key, yet it is kept, and the entries come back
    // in written order rather than sorted.
    const auto schedule = PromotionSchedule::parse(R"({"startupEnd":{"z":1,">5:10":1,">2":0,"3":0}})");
    ASSERT_TRUE(schedule);
    const auto node = schedule->node(QStringLiteral("startupEnd"));
    ASSERT_TRUE(node);
    QStringList keys;
    for (const auto &[key, position] : *node)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList {"z", ">5:10", ">2", "3"}));
    // Text that is not JSON and a top-level array both yield no schedule.
    EXPECT_FALSE(PromotionSchedule::parse("not json"));
    EXPECT_FALSE(PromotionSchedule::parse("[]"));
}

/// What a JSON object of JSON objects says: the tree reading of the document, for comparison.
std::optional<QList<std::pair<QString, QStringList>>> readAsTree(const std::string &json)
{
    // With no callback and exceptions off, bad input gives a discarded value, which is no object,
    // so any parse error reads as nullopt; ordered_json keeps the written key order the schedule
    // is compared against.
    const auto document = nlohmann::ordered_json::parse(json, nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    QList<std::pair<QString, QStringList>> nodes;
    for (const auto &[name, rules] : document.items()) {
        if (!rules.is_object())
            return std::nullopt;
        QStringList entries;
        for (const auto &[key, value] : rules.items()) {
            // Any whole number passes: integers of either sign, unsigned values up to the largest
            // 64-bit one, and floats such as 1.0. A fraction like 1.5, text, null, booleans,
            // arrays and objects reject the whole document.
            if (!value.is_number()
                || (value.is_number_float() && value.get<double>() != std::trunc(value.get<double>())))
                return std::nullopt;
            // Entries are written as key=value; only the part before '=' is compared below.
            entries.append(QString::fromStdString(key + "=" + value.dump()));
        }
        nodes.append({QString::fromStdString(name), entries});
    }
    return nodes;
}

TEST(PromotionSchedule, ReadsRepeatedKeysNestedValuesAndBadDocumentsAsAJsonTreeDoes)
{
    const char *documents[] = {
        R"({"a":{"x":1,"y":2,"x":3},"b":{"k":0}})",
        R"({"a":{"k":"bad"},"a":{"k":0}})", // the later value of a key is the one that counts
        R"({"a":{"k":0},"a":"bad"})",
        R"({"a":{"k":0},"b":{"k":"bad","k":1}})",
        R"({"a":{"k":{"x":1}}})",
        R"({"a":{"k":[1,2]}})",
        R"({"a":{"k":null}})",
        R"({"a":{"k":true}})",
        R"({"a":[{"k":1}]})",
        R"([{"a":{"k":1}}])",
        R"({"a":{"k":1.0,"j":-2,"i":18446744073709551615}})",
        R"({"a":{"k":1.5}})",
        R"({})",
        R"({"a":{}})",
        R"({"a":{"k":1}} trailing)",
        R"({"a":{"k":1})",
        R"("text")",
        "",
    };
    // Each document is read both ways: the schedule must exist exactly when the tree reading does,
    // and each node must list the same keys in the same order.
    for (const char *document : documents) {
        const auto schedule = PromotionSchedule::parse(document);
        const auto tree = readAsTree(document);
        ASSERT_EQ(schedule.has_value(), tree.has_value()) << document;
        if (!tree)
            continue;
        for (const auto &[name, expected] : *tree) {
            const auto node = schedule->node(name);
            ASSERT_TRUE(node) << document;
            QStringList keys;
            for (const auto &[key, at] : *node)
                keys.append(key);
            QStringList expectedKeys;
            for (const QString &entry : expected)
                expectedKeys.append(entry.section(u'=', 0, 0));
            EXPECT_EQ(keys, expectedKeys) << document;
        }
    }
    // With a repeated key the later value wins but the key keeps its first place, so x=1, y=2, x=3
    // reads as [x=3, y=2].
    const auto repeated = PromotionSchedule::parse(R"({"a":{"x":1,"y":2,"x":3}})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(*repeated->node("a"), (QList<PromotionSchedule::Entry> {{"x", 3}, {"y", 2}}));
}

// ---- The promotion in the app

class PromotedAppTest : public test::GrowthTest
{
protected:
    // Every test starts in session 2 with "999" first in the promoted list and position 1
    // scheduled at startupEnd for session 2. "999" is not in the catalogue, so positions run over
    // the three known apps and position 1 lands on the second constant's app.
    PromotedAppTest()
    {
        showRoot();
        setSession(2);
        set(QStringLiteral("promotedApps"),
            QStringLiteral(R"(["999", "%1", "%2", "%3"])").arg(kTagorelleIg, kTagorelleTw, kSecuvant));
        set(QStringLiteral("promotedAppPositions"), QStringLiteral(R"({"startupEnd":{"2":1}})"));
    }

    // Null when nothing, or something other than an app details screen, is displayed.
    std::shared_ptr<AppDetailsViewController> details() const
    {
        return std::dynamic_pointer_cast<AppDetailsViewController>(displayed());
    }
    // The persistent record of promotions: app ID to the session it was promoted in.
    static QVariantMap record() { return Utils::getPersistentVariable(PromotedApp::promotedAppsKey).toMap(); }
};

TEST_F(PromotedAppTest, PromotesTheScheduledAppAndRecordsItsSession)
{
    // The call returns true once the pop-up is accepted; the details screen is checked only after
    // the clock settles.
    EXPECT_TRUE(PromotedApp::showPromotedApp(Node::startupEnd));
    clock->settle();
    ASSERT_TRUE(details());
    // "999" is not in the catalogue and takes no position.
    EXPECT_EQ(details()->app()->appId(), kTagorelleTw);
    EXPECT_EQ(details()->source(), QStringLiteral("startupEnd"));
    EXPECT_TRUE(details()->closeButton());
    // Only the scheduled promotion is recorded, with the current session 2.
    EXPECT_EQ(record(), (QVariantMap {{kTagorelleTw, 2}}));
    EXPECT_EQ(details()->getViewEventParameters(),
              (QVariantMap {{"App ID", kTagorelleTw}, {"Source", "startupEnd"}}));

    details()->dismiss();
    clock->settle();
    // With the record now holding session 2 for that app, a second promotion at the same node in
    // the same session is refused.
    EXPECT_FALSE(PromotedApp::showPromotedApp(Node::startupEnd)) << "once per session";
}

// Only text that is not JSON stands for a missing value and takes the registered default, which promotes at
// "startupEnd" in session 2; JSON of the wrong shape takes the fallback: nothing at "startupEnd", the first
// never-promoted app elsewhere.
TEST_F(PromotedAppTest, ADocumentOfTheWrongShapeTakesTheFallbackAndABareValueOrTextThatIsNoJsonTheDefault)
{
    // Each row sets the positions text and the expected app at two nodes, nullopt meaning no
    // pop-up.
    struct Case
    {
        const char *positions;
        std::optional<QString> atStartupEnd;
        std::optional<QString> atFirstFeatureEnd;
    };
    const Case cases[] = {
        // No JSON document: the registered default's schedule applies.
        {"not json {", kTagorelleIg, std::nullopt},
        {R"("a text")", kTagorelleIg, std::nullopt},
        {"5", kTagorelleIg, std::nullopt},
        {"null", kTagorelleIg, std::nullopt},
        {"true", kTagorelleIg, std::nullopt},
        // A document of the wrong shape: no schedule at all, so the fallback.
        {R"({"firstFeatureEnd":{"3":"0"}})", std::nullopt, kTagorelleIg},
        {R"([{"startupEnd":{"2":0}}])", std::nullopt, kTagorelleIg},
        {R"({"startupEnd":{"2":1.5}})", std::nullopt, kTagorelleIg},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.positions);
        set(QStringLiteral("promotedAppPositions"), QString::fromUtf8(row.positions));
        using Expectation = std::pair<Node, std::optional<QString>>;
        for (const auto &[node, expected] : {Expectation {Node::startupEnd, row.atStartupEnd},
                                             Expectation {Node::firstFeatureEnd, row.atFirstFeatureEnd}}) {
            // The record is cleared before each node, so an earlier promotion in this session
            // neither blocks this one nor changes which app is first never promoted.
            Utils::setPersistentVariable(PromotedApp::promotedAppsKey, QVariantMap());
            EXPECT_EQ(PromotedApp::showPromotedApp(node), expected.has_value())
                << node.rawValue().toStdString();
            clock->settle();
            const auto shown = details();
            // Compares the shown app's ID, or nullopt when no details screen is displayed.
            EXPECT_EQ(shown ? std::optional(shown->app()->appId()) : std::nullopt, expected)
                << node.rawValue().toStdString();
            // Dismissing and settling leaves nothing displayed, so the next node or row starts
            // without a pop-up in the way.
            if (shown) {
                shown->dismiss();
                clock->settle();
            }
        }
    }
}

TEST_F(PromotedAppTest, RecordsNothingWhenThePopUpIsRefused)
{
    // Another pop-up is already up, so the promotion is refused and nothing reaches the record.
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewControllerSwift"))->present(false));
    EXPECT_FALSE(PromotedApp::showPromotedApp(Node::startupEnd));
    EXPECT_TRUE(record().isEmpty());
}

TEST_F(PromotedAppTest, UnusableListsOrASignedOutUserPromoteNothing)
{
    // Signed out, no scheduled promotion is made.
    loggedIn = false;
    EXPECT_FALSE(PromotedApp::showPromotedApp(Node::startupEnd));
    loggedIn = true;
    set(QStringLiteral("promotedApps"), QStringLiteral(R"(["%1", 7])").arg(kTagorelleIg));
    EXPECT_FALSE(PromotedApp::showPromotedApp(Node::startupEnd));
    EXPECT_FALSE(displayed());
    EXPECT_TRUE(record().isEmpty());
}

TEST_F(PromotedAppTest, ALinkOpensAnInstalledAppWithoutItsDetails)
{
    loggedIn = false; // a link is served all the same
    // Only this scheme is reported as installed, so the linked app counts as installed and the
    // opener gets its scheme instead of a details screen.
    opener->installedSchemes = {QStringLiteral("tagorelletw")};
    ASSERT_TRUE(
        DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://promotedapp/") + kTagorelleTw)));
    EXPECT_TRUE(PromotedApp::showPromotedApp(Node::startupEnd));
    clock->settle();
    EXPECT_FALSE(displayed());
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_EQ(opener->opened.first(), QUrl(QStringLiteral("tagorelletw://")));
    // The promotion consumes the link's path, so the link serves once.
    EXPECT_TRUE(DeepLinkManager::shared().pathComponents().isEmpty());
}

TEST_F(PromotedAppTest, ALinkToAnUnknownIdFallsBackToTheSchedule)
{
    // No catalogue app has this ID, so the call falls back to the schedule, which gives nothing
    // while signed out; the link is consumed anyway.
    ASSERT_TRUE(DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://promotedapp/12345"))));
    loggedIn = false;
    EXPECT_FALSE(PromotedApp::showPromotedApp(Node::startupEnd));
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(DeepLinkManager::shared().pathComponents().isEmpty()) << "the link is used up";
}

TEST_F(PromotedAppTest, ALinkToAnAppNotInstalledShowsItsDetailsOrElseItsStorePage)
{
    // Only the first app's title is localized here, and the third app gets no title or
    // description, which the second half relies on.
    test::ScopedLocalization texts({QStringLiteral("en")},
                                   {{QStringLiteral("en"), QStringLiteral("Velmorant"),
                                     QJsonObject {{"App.Tagorelle.Instagram.Title", "Hashtags that work"}}}});
    // A separate catalogue with its own current app ID replaces the shared one through the
    // installed services; the previous services go back at the end.
    AppManager catalogue(QStringLiteral("1495826317"));
    GrowthServices services = GrowthServices::shared();
    services.catalogue = &catalogue;
    const GrowthServices previous = GrowthServices::install(services);

    DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://promotedapp/") + kTagorelleIg));
    EXPECT_TRUE(PromotedApp::showPromotedApp(Node::startupEnd));
    ASSERT_TRUE(details());
    EXPECT_EQ(details()->app()->appId(), kTagorelleIg);
    // A linked app's details carry the source "deepLink" in place of a node name, and the link
    // does not count as a promotion.
    EXPECT_EQ(details()->source(), QStringLiteral("deepLink"));
    EXPECT_TRUE(record().isEmpty()) << "a link is no promotion";
    details()->dismiss();
    clock->settle();

    // Without a title or a description the App Store page opens, tagged with the source.
    PromotedApp::openApp(catalogue.getAppById(kSecuvant), std::nullopt, QStringLiteral("menu"));
    EXPECT_FALSE(displayed());
    ASSERT_EQ(opener->opened.size(), 1);
    // The store URL ends with a tag built from the source passed in, here "menu".
    EXPECT_TRUE(opener->opened.first().toString().endsWith(QStringLiteral("ct=app-velmorant-menu")))
        << opener->opened.first().toString().toStdString();
    GrowthServices::install(previous);
}

// A link to any other app of the catalogue presents it with the texts the app ships: its name, its tagline
// when the figures leave room, and each main feature with its picture and description.
TEST_F(PromotedAppTest, ALinkShowsEachOtherAppWithTheShippedTexts)
{
    // The shared catalogue is used, and its current app is skipped.
    AppManager &catalogue = *GrowthServices::shared().catalogue;
    for (const AppCatalogueRow &row : AppCatalogue::rows()) {
        if (row.appId == catalogue.currentAppId())
            continue;
        SCOPED_TRACE(row.appId.toStdString());
        const std::shared_ptr<App> app = catalogue.getAppById(row.appId);
        ASSERT_TRUE(
            DeepLinkManager::shared().open(QUrl(QStringLiteral("doviridadi://promotedapp/") + row.appId)));
        ASSERT_TRUE(PromotedApp::showPromotedApp(Node::startupEnd));
        auto shown = details();
        ASSERT_TRUE(shown);
        waitForPopUpEntrance();
        EXPECT_EQ(shown->source(), QStringLiteral("deepLink"));
        EXPECT_EQ(shown->nameLabel()->text(), app->appStoreName().value_or(QString()));
        EXPECT_FALSE(shown->nameLabel()->text().isEmpty());
        // The tagline is checked only when the figures stack is hidden, since it shows in that
        // stack's place.
        if (shown->kpiStackView()->isHidden()) {
            EXPECT_FALSE(shown->taglineLabel()->isHidden());
            EXPECT_EQ(shown->taglineLabel()->text(), app->appTagline().value_or(QString()));
        }
        const qint64 rows = shown->featureTableView()->numberOfRows(0);
        ASSERT_EQ(rows, app->mainFeatures().size());
        for (qint64 at = 0; at < rows; ++at) {
            // Each row as the list shows it, scrolled to where the screen is too short for them all.
            shown->featureTableView()->scrollToRow({0, at}, uik::UITableView::ScrollPosition::none, false);
            // cellForRow gives a cell only for a row on screen, hence the scroll first; a null
            // cell or another cell type fails the row.
            auto *cell
                = dynamic_cast<AppFeatureTableViewCell *>(shown->featureTableView()->cellForRow({0, at}));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->iconImageView()->image()) << at;
            EXPECT_EQ(cell->nameLabel()->text(), app->mainFeatures().at(at).featureDescription()) << at;
            EXPECT_FALSE(cell->nameLabel()->text().isEmpty()) << at;
        }
        EXPECT_FALSE(shown->actionButton()->isHidden());
        shown->dismiss();
        clock->settle();
    }
    // Across all the links nothing was opened, since each app reached its details screen.
    EXPECT_TRUE(opener->opened.isEmpty()) << "no store page opened by itself";
}

TEST_F(PromotedAppTest, TheMilestonePassesWhileAPopUpIsOnDisplay)
{
    // Hooks the promotion to milestones of the user flow, so appending a node triggers it.
    installPromotionAtMilestones();
    ASSERT_TRUE(test::popup(QStringLiteral("AlertViewControllerSwift"))->present(false));
    // A pop-up is on display when the milestone passes, so no promotion is made or recorded.
    UserFlowManager::shared().appendUserFlowNode(Node::startupEnd);
    EXPECT_TRUE(record().isEmpty());
    // After clean(), passing the same milestone promotes the app scheduled for session 2.
    clean();
    UserFlowManager::shared().appendUserFlowNode(Node::startupEnd);
    EXPECT_TRUE(details());
    EXPECT_EQ(record(), (QVariantMap {{kTagorelleTw, 2}}));
    // Clearing the flow dependencies keeps the milestone hook from reaching later tests.
    UserFlowManager::shared().setDependencies({});
}

// ---- The pop-up

TEST_F(PromotedAppTest, TheButtonLogsClosesAndOpensTheStorePageWithTheSource)
{
    ASSERT_TRUE(PromotedApp::showPromotedApp(Node::startupEnd));
    clock->settle();
    auto shown = details();
    ASSERT_TRUE(shown);
    // One tap dismisses the pop-up, logs the open-button event with the app and the source, and
    // opens the store page.
    uik::drive::tap(*shown->actionButton());
    clock->settle();
    EXPECT_FALSE(displayed());
    EXPECT_FALSE(ModalViewControllerSwift::currentModal());
    const auto logged = analytics.usage().eventsNamed(QStringLiteral("a_appDetailsOpenButton"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.first().parameters.value("App ID"), kTagorelleTw);
    EXPECT_EQ(logged.first().parameters.value("Source"), QStringLiteral("startupEnd"));
    ASSERT_EQ(opener->opened.size(), 1);
    EXPECT_TRUE(opener->opened.first().toString().endsWith(QStringLiteral("-startupEnd")));
}

TEST_F(PromotedAppTest, TheFeaturesAndTheButtonFollowTheApp)
{
    test::ScopedLocalization texts({QStringLiteral("en")},
                                   {{QStringLiteral("en"), QStringLiteral("Velmorant"),
                                     QJsonObject {{"AppDetails.Button", "Get it"},
                                                  {"AppDetails.Button.Free", "Get it free"},
                                                  {"AppDetails.Button.Continue", "Continue"},
                                                  {"AppDetails.RatingText", "Rated %value@"},
                                                  {"App.Secuvant.Tagline", "Safe and sound"}}}});
    AppManager catalogue(QStringLiteral("1495826317"));
    GrowthServices services = GrowthServices::shared();
    services.catalogue = &catalogue;
    const GrowthServices previous = GrowthServices::install(services);

    // The third app shows the free wording and its three main features. With no download count or
    // rating, the figures stack is hidden and the tagline is shown.
    auto free = AppDetailsViewController::instantiate();
    free->showWithApp(catalogue.getAppById(kSecuvant), QStringLiteral("menu"), {});
    EXPECT_EQ(free->actionButton()->titleForState(uik::UIControl::normal), QStringLiteral("Get it free"));
    EXPECT_EQ(free->features(), catalogue.getAppById(kSecuvant)->mainFeatures());
    EXPECT_EQ(free->featureTableView()->numberOfRows(0), 3);
    EXPECT_TRUE(free->kpiStackView()->isHidden()) << "no count and no rating";
    EXPECT_FALSE(free->taglineLabel()->isHidden()) << "with the figures hidden, the tagline shows";
    free->dismiss();
    clock->settle();

    set(QStringLiteral("isAppDetailsButtonGeneric"), QStringLiteral("true"));
    set(QStringLiteral("app_5830462714_rating"), QStringLiteral("4.34"));
    // With the generic-button flag and a rating of 4.34 for the second app, the button reads
    // "Continue" and the rating view shows.
    auto rated = AppDetailsViewController::instantiate();
    rated->showWithApp(catalogue.getAppById(kTagorelleTw), QStringLiteral("menu"), {});
    EXPECT_EQ(rated->actionButton()->titleForState(uik::UIControl::normal), QStringLiteral("Continue"));
    EXPECT_FALSE(rated->ratingView()->isHidden());
    // The label rounds to one decimal (4.34 gives "4.3") while the star view keeps the full value.
    EXPECT_EQ(rated->ratingLabel()->text(), QStringLiteral("Rated 4.3"));
    EXPECT_FLOAT_EQ(rated->ratingStarView()->value(), 4.34f);
    EXPECT_TRUE(rated->taglineLabel()->isHidden()) << "a phone screen is not taller than 800 points";
    GrowthServices::install(previous);
}

TEST_F(PromotedAppTest, TheDownloadCountTurnsToMillionsAboveAMillion)
{
    test::ScopedLocalization texts(
        {QStringLiteral("en")},
        {{QStringLiteral("en"), QStringLiteral("Velmorant"),
          QJsonObject {{"AppDetails.DownloadCountText", "%count@ downloads (%count10000@ x 10k)"},
                       {"AppDetails.DownloadCountText.Million", "%count@ million downloads"}}}});
    // A default-constructed QLocale copies the current default, which is restored at the end; US
    // English fixes the digit grouping the expected texts use.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Only counts above a million use the million text: 2,500,000 gives 2.5, and 2,000,000 gives 2
    // with no decimals. Exactly 1,000,000 takes the plain text with 100 tens of thousands. Tens of
    // thousands are rounded, so 27,000 is 2.7, shown as 3.
    const std::pair<quint64, QString> cases[] = {
        {2'500'000, "2.5 million downloads"},
        {2'000'000, "2 million downloads"},
        {1'000'000, "1,000,000 downloads (100 x 10k)"},
        {27'000, "27,000 downloads (3 x 10k)"},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(AppDetailsViewController::downloadCountText(count), text) << count;
    QLocale::setDefault(previous);
}

} // namespace
} // namespace velmorant
