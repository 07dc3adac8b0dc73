/*
 * Tests two things: the viewed-group marks kept in user defaults and pruned by a limit of six
 * calendar days in a given time zone, and the popup content and image shade built from a group's
 * raw popup. ViewedMarks moves the test clock before each update, so the update reads that instant
 * as now. GroupPopup swaps the theme image lookup so that only "Picture" resolves, and clears the
 * swap in TearDown so it does not outlast the test.
 */
#include "platform/settings/user_defaults.h"
#include "sharing/themes/group_popup.h"
#include "sharing/themes/theme_images.h"
#include "theme_test_support.h"

namespace velmorant {
namespace {

using platform::UserDefaults;

class ViewedMarks : public test::ThemeTest
{
protected:
    // Sets the clock to the UTC form of `when` first, because the update reads now from it. It
    // passes the New York zone, so calendar days follow that zone's local dates rather than UTC.
    void updateAt(const QDateTime &when, const QStringList &names)
    {
        clock.setNow(when.toUTC());
        viewed_groups::updateViewedGroups(names, context(kZone));
    }
    // The names that carry a mark at the moment; the list comparisons below depend on the order
    // keys() returns them in.
    QStringList marked() const { return viewed_groups::marks().keys(); }

    const QString kZone = QStringLiteral("America/New_York");
};

TEST_F(ViewedMarks, MarksLastSixCalendarDaysAcrossADaylightSavingChange)
{
    // Clocks go forward on 8 March 2026, between the first stamp and the sixth day.
    const QDateTime day0 = at(2026, 3, 4, 12, 0, kZone);
    // Each update stamps every name it is given with the current instant and stores the result
    // under kKey as a map from name to date-time.
    updateAt(day0, {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_TRUE(viewed_groups::isViewed(QStringLiteral("A")));
    EXPECT_FALSE(viewed_groups::isViewed(QStringLiteral("C")));
    // The stored stamp is the exact instant given, not a truncated day, so later limits compare
    // against 12:00 on 4 March.
    EXPECT_EQ(
        UserDefaults::standard().value(viewed_groups::kKey).toMap().value(QStringLiteral("A")).toDateTime(),
        day0);

    // B is stamped again, moving its stamp to 7 March, so it outlives A.
    updateAt(at(2026, 3, 7, 9, 0, kZone), {QStringLiteral("B")});
    // Six calendar days later at the same clock time, only 143 hours have passed: A is exactly at the limit.
    updateAt(at(2026, 3, 10, 12, 0, kZone), {QStringLiteral("C")});
    // The limit at 12:00 on 10 March is 12:00 on 4 March, and A's stamp equals it, so a stamp
    // exactly at the limit is kept.
    EXPECT_EQ(marked(), (QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));

    // An update without groups reads and writes nothing, so stale marks stay.
    updateAt(at(2026, 3, 10, 12, 1, kZone), {});
    EXPECT_TRUE(viewed_groups::isViewed(QStringLiteral("A")));

    // One minute past the limit A goes; B and C, stamped within the six days, stay.
    updateAt(at(2026, 3, 10, 12, 1, kZone), {QStringLiteral("C")});
    // At 12:01 the limit becomes 4 March 12:01; A (12:00) falls before it, B (7 March) and C (10
    // March) do not.
    EXPECT_EQ(marked(), (QStringList {QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_FALSE(viewed_groups::isViewed(QStringLiteral("A")));
}

TEST_F(ViewedMarks, ElapsedHoursDoNotDecideTheLimit)
{
    // 11:30 on 4 March is only 143.5 elapsed hours before 12:00 on 10 March (an hour was skipped), within
    // 144 hours, but it lies before the limit of six calendar days (4 March 12:00), so it is removed.
    updateAt(at(2026, 3, 4, 11, 30, kZone), {QStringLiteral("early")});
    // At 12:30 this stamp lies after the 4 March 12:00 limit computed below, so it is kept even
    // though less time separates the two cases than an hour.
    updateAt(at(2026, 3, 4, 12, 30, kZone), {QStringLiteral("late")});
    updateAt(at(2026, 3, 10, 12, 0, kZone), {QStringLiteral("now")});
    EXPECT_EQ(marked(), (QStringList {QStringLiteral("late"), QStringLiteral("now")}));
}

TEST_F(ViewedMarks, AnythingButADictionaryOfDatesReadsAsNoMarks)
{
    // Four shapes that are not a map of names to date-times: a string, a list, a map with a text
    // value, and a map mixing a valid date with a number. The last shows that one bad entry
    // discards the whole map, A's valid date included.
    const QVariant malformed[] = {
        QVariant(QStringLiteral("A")),
        QVariant(QVariantList {QStringLiteral("A")}),
        QVariant(QVariantMap {{QStringLiteral("A"), QStringLiteral("yesterday")}}),
        QVariant(
            QVariantMap {{QStringLiteral("A"), QDateTime::currentDateTimeUtc()}, {QStringLiteral("B"), 5}}),
    };
    for (const QVariant &value : malformed) {
        ASSERT_TRUE(UserDefaults::standard().set(viewed_groups::kKey, value));
        // A malformed stored value reads as no marks, so A is not viewed even where the map names
        // it.
        EXPECT_FALSE(viewed_groups::isViewed(QStringLiteral("A"))) << value.typeName();
        updateAt(at(2026, 3, 4, 12, 0, kZone), {QStringLiteral("D")});
        // The update starts from an empty set of marks and overwrites the bad value, leaving only
        // D; typeName tags which case failed.
        EXPECT_EQ(marked(), QStringList {QStringLiteral("D")}) << value.typeName();
    }
    UserDefaults::standard().remove(viewed_groups::kKey);
    // With the key removed, marks() reads nothing and is empty.
    EXPECT_TRUE(viewed_groups::marks().isEmpty());
}

class GroupPopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the name "Picture" yields an image (2×2); any other name, such as "Missing" below,
        // yields none.
        ThemeImages::setLookupForTesting([](const QString &name) -> std::optional<platform::Image> {
            if (name == u"Picture")
                return platform::Image(QImage(2, 2, QImage::Format_ARGB32_Premultiplied));
            return std::nullopt;
        });
    }
    void TearDown() override { ThemeImages::setLookupForTesting({}); }

    // Builds a group named g whose popup has the title "Title", the given text (default "Text"),
    // the given background and the colour "#000000".
    static ShareableContentGroupFields groupWith(std::optional<RawBackground> background,
                                                 std::optional<QString> text = QStringLiteral("Text"))
    {
        ShareableContentGroupFields group;
        group.name = QStringLiteral("g");
        group.rawPopup = RawPopup {QStringLiteral("Title"), std::move(text), std::move(background),
                                   QStringLiteral("#000000")};
        return group;
    }
};

TEST_F(GroupPopup, ShadowAndShadeFollowTheBackground)
{
    struct Case
    {
        const char *label;
        std::optional<RawBackground> background;
        bool shadow;
        PopupImageShade::Kind shade;
        bool image;
    };
    // Per case: whether the title gets a shadow, which shade kind the image gets, and whether an
    // image resolves. Only "plain", whose image name does not resolve, gets a shadow; only
    // "scrim", with its last two flags true, gets a uniform shade.
    const Case cases[] = {
        {"scrim", RawBackground {QStringLiteral("Picture"), {}, {}, true, true}, false,
         PopupImageShade::Kind::uniform, true},
        {"no shadow", RawBackground {QStringLiteral("Picture"), {}, {}, false, {}}, false,
         PopupImageShade::Kind::gradient, true},
        {"plain", RawBackground {QStringLiteral("Missing"), {}, {}, {}, false}, true,
         PopupImageShade::Kind::gradient, false},
        {"no background", std::nullopt, false, PopupImageShade::Kind::gradient, false},
    };
    for (const Case &c : cases) {
        const ShareableContentGroupFields group = groupWith(c.background);
        const std::optional<GroupPopupContent> content = group_popup::content(group);
        ASSERT_TRUE(content) << c.label;
        EXPECT_EQ(content->title, QStringLiteral("Title"));
        EXPECT_EQ(content->titleHasShadow, c.shadow) << c.label;
        EXPECT_EQ(content->image.has_value(), c.image) << c.label;
        // White in every case, whatever the popup's own "#000000" says.
        EXPECT_EQ(content->textColor, QColor(Qt::white)) << c.label; // the popup's own colour does not count
        // The shade depends only on the raw popup; the 10×10 rectangle matters only for the frame.
        EXPECT_EQ(group_popup::imageShade(*group.rawPopup, QRectF(0, 0, 10, 10)).kind, c.shade) << c.label;
    }
}

TEST_F(GroupPopup, ShadeCoversTheImageViewInItsOwnCoordinates)
{
    // No background and no text: the content's text becomes an empty string rather than absent.
    const ShareableContentGroupFields group = groupWith(std::nullopt, std::nullopt);
    EXPECT_EQ(group_popup::content(group)->text, QString());
    const PopupImageShade shade = group_popup::imageShade(*group.rawPopup, QRectF(20, 40, 300, 200));
    // The frame keeps the view's size but moves its origin to zero: (20, 40, 300, 200) gives (0,
    // 0, 300, 200).
    EXPECT_EQ(shade.frame, QRectF(0, 0, 300, 200));
    // The gradient has three colours: black at half alpha at stop 0, fully transparent at stop
    // 1.0, with a middle stop at 0.7. It runs in unit coordinates from the bottom centre (0.5,
    // 1.0) up to (0.5, 0.4).
    ASSERT_EQ(shade.colors.size(), 3);
    EXPECT_NEAR(shade.colors.at(0).alphaF(), 0.5, 1e-3);
    EXPECT_EQ(shade.colors.at(0).rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(shade.colors.at(2).alpha(), 0);
    EXPECT_EQ(shade.locations, (QList<qreal> {0.0, 0.7, 1.0}));
    EXPECT_EQ(shade.startPoint, QPointF(0.5, 1.0));
    EXPECT_EQ(shade.endPoint, QPointF(0.5, 0.4));

    // A background with only its fifth flag set gives a uniform shade: one colour, black at 0.5
    // alpha, over the same zero-origin frame.
    const PopupImageShade uniform = group_popup::imageShade(
        *groupWith(RawBackground {{}, {}, {}, {}, true}).rawPopup, QRectF(20, 40, 300, 200));
    EXPECT_EQ(uniform.frame, QRectF(0, 0, 300, 200));
    EXPECT_EQ(uniform.colors, QList<QColor> {QColor::fromRgbF(0, 0, 0, 0.5)});

    ShareableContentGroupFields withoutPopup;
    // A group with no raw popup gives no content at all.
    EXPECT_FALSE(group_popup::content(withoutPopup));
}

} // namespace
} // namespace velmorant
