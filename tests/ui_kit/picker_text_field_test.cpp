/*
 * Tests the picker text field, which turns a text field into a read-only control that opens a
 * panel of items or date-range presets to choose from. A recording delegate keeps each committed
 * selection and each search text, and can take over filtering when customSearch is on. The fixture
 * shows a root screen holding a plain text field. makePicker attaches a picker to that field, with
 * four named items for a list or its own presets for a date range, and counts valueChanged
 * actions. Tests open the panel by tapping the field, choose rows through its table view and
 * settle the clock so panels finish sliding before the next step.
 */
#include "dialogs_fixture.h"
#include "platform/qtuikit/ui_text_field.h"
#include "ui_kit/picker/picker_text_field.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace velmorant {
namespace {

namespace uik = platform::uik;
using Range = PickerTextField::DateRange;

class RecordingDelegate : public PickerTextDelegate
{
public:
    void pickerTextFieldDidSelectItems(PickerTextField &, const QVariantList &items) override
    {
        // Wraps each call's items in one QVariant, so the list's size is the number of commits the
        // delegate heard.
        selections << QVariant(items);
    }
    // Whether the picker hands search text to the delegate depends on this flag.
    bool respondsToSearchTextDidChange() const override { return customSearch; }
    void pickerTextFieldSearchTextDidChange(PickerTextField &, const QString &text,
                                            std::function<void(QVariantList)> handler) override
    {
        searches << text;
        // Keeps the handler, so a test can answer the search later and more than once, as an owner
        // filtering asynchronously would.
        searchHandler = std::move(handler);
    }
    QVariantList selections;
    QStringList searches;
    bool customSearch = false;
    std::function<void(QVariantList)> searchHandler;
};

// Items are maps with a name and a picture URL; the picture is empty unless given.
QVariant named(const QString &name, const QString &picture = {})
{
    return QVariantMap {{QStringLiteral("name"), name}, {QStringLiteral("picture"), picture}};
}

QStringList namesOf(const QVariantList &items)
{
    QStringList names;
    for (const QVariant &item : items) {
        // dateRangeOf is empty for plain items. Date presets therefore give their range names and
        // list items their "name" entry, so one helper names both kinds.
        if (const Range range = PickerTextField::dateRangeOf(item))
            names << range->name;
        else
            names << item.toMap().value(QStringLiteral("name")).toString();
    }
    return names;
}

class PickerTest : public test::DialogsTest
{
protected:
    PickerTest()
    {
        root = showRoot();
        // A fixed frame near the top of the root view; the view tree owns it after addSubview.
        field = new uik::UITextField(QRectF(20, 100, 300, 34));
        root->view()->addSubview(field);
    }

    PickerTextField *makePicker(qint32 type = PickerTextField::list)
    {
        // The placeholder reads "Choose" while items exist and "Nothing to choose" when there are
        // none.
        picker = new PickerTextField(field, type, QStringLiteral("Choose"),
                                     QStringLiteral("Nothing to choose"), std::nullopt);
        picker->setDelegate(delegate);
        // Counts every valueChanged action, so tests can tell commits from edits that were
        // dropped.
        picker->addAction(uik::UIControl::valueChanged, [this](uik::UIControl &) { ++valueChanges; });
        // A date-range picker supplies its own presets, so names and data are set only for list
        // pickers.
        if (type != PickerTextField::dateRange) {
            picker->setTextPropertyName(QStringLiteral("name"));
            picker->setData({named("Ada"), named("Brian"), named("Carla"), named("Dana")});
        }
        return picker;
    }
    void open()
    {
        // Opening is by tapping the field, as a user would. The settle lets the panel finish
        // appearing before isShown is checked.
        uik::drive::tap(*field);
        clock->settle();
        ASSERT_TRUE(picker->isShown());
    }
    // Selects the row through the table view, so the picker goes through its normal row-selection
    // path.
    void choose(qint64 row) { uik::drive::select(*picker->tableView(), uik::IndexPath {0, row}); }
    /// Lets the panel slide away.
    void settle()
    {
        clock->settle();
        uik::drive::flushDeferredDeletes();
    }
    // Looks the name up among the filtered rows; the result is -1 if it is not there.
    qint64 rowOf(const QString &name) const { return namesOf(picker->filteredItems()).indexOf(name); }

    std::shared_ptr<test::NamedScreen> root;
    uik::UITextField *field = nullptr;
    PickerTextField *picker = nullptr;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    int valueChanges = 0;
};

TEST(PickerPresets, FollowTheCalendarAcrossTheYearsStart)
{
    const test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    // Three days into the year: the day counts reach back into last year.
    const QVariantList presets = PickerTextField::dateRangePresets(QDate(2025, 1, 3));
    struct Row
    {
        QString name;
        std::optional<QDate> start;
        std::optional<QDate> end;
    };
    // From 3 January 2025: 7 days back is 27 December, 30 back is 4 December and 90 back is 5
    // October 2024. Presets without an end are open-ended, and Custom range has no dates until one
    // is chosen.
    const std::vector<Row> expected {
        {"Last 7 days", QDate(2024, 12, 27), std::nullopt},
        {"Last 30 days", QDate(2024, 12, 4), std::nullopt},
        {"Last 90 days", QDate(2024, 10, 5), std::nullopt},
        {"This year", QDate(2025, 1, 1), std::nullopt},
        {"Last year", QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {"Custom range", std::nullopt, std::nullopt},
    };
    ASSERT_EQ(presets.size(), qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Range range = PickerTextField::dateRangeOf(presets.at(qsizetype(i)));
        ASSERT_TRUE(range);
        EXPECT_EQ(range->name, expected[i].name);
        // Expected dates are compared at the start of their day, which is how the presets store
        // them.
        EXPECT_EQ(range->startDate,
                  expected[i].start ? std::optional(expected[i].start->startOfDay()) : std::nullopt)
            << i;
        EXPECT_EQ(range->endDate,
                  expected[i].end ? std::optional(expected[i].end->startOfDay()) : std::nullopt)
            << i;
    }
    // Last year ends at the start of 31 December: a query that adds the day still counts a post at 23:59.
    const Range lastYear = PickerTextField::dateRangeOf(presets.at(4));
    EXPECT_LT(QDateTime(QDate(2024, 12, 31), QTime(23, 59)), lastYear->endDate->addDays(1));
}

TEST(PickerPresets, OnlyThoseThatTouchTheWindowAreOffered)
{
    const test::ScopedPreferredLanguages english {QStringList {QStringLiteral("en")}};
    struct Row
    {
        QDate today;
        bool lastYearShown;
    };
    // A window of ten days back to noon today. From 5 January it starts 26 December 2024, so it
    // overlaps Last year. From 15 June it starts 5 June, clear of 2024.
    for (const Row row : {Row {QDate(2025, 1, 5), true}, Row {QDate(2025, 6, 15), false}}) {
        const std::optional<QDateTime> start = row.today.addDays(-10).startOfDay();
        const std::optional<QDateTime> end = QDateTime(row.today, QTime(12, 0));
        QStringList shown;
        for (const QVariant &item : PickerTextField::dateRangePresets(row.today)) {
            const Range range = PickerTextField::dateRangeOf(item);
            if (PickerTextField::dateRangeTouchesWindow(*range, start, end))
                shown << range->name;
        }
        // The open-ended presets and Custom range are offered in both windows.
        QStringList expected {"Last 7 days", "Last 30 days", "Last 90 days", "This year", "Custom range"};
        if (row.lastYearShown)
            expected.insert(4, "Last year");
        EXPECT_EQ(shown, expected) << row.today.toString().toStdString();
    }
}

TEST_F(PickerTest, WithoutItemsTheFieldNeverOpensAndShowsTheNoResultsText)
{
    makePicker();
    EXPECT_EQ(field->placeholder(), QStringLiteral("Choose"));
    // Emptying the data swaps the placeholder to the no-results text.
    picker->setData({});
    EXPECT_EQ(field->placeholder(), QStringLiteral("Nothing to choose"));
    uik::drive::tap(*field);
    clock->settle();
    // With nothing to list, tapping the field opens no panel.
    EXPECT_FALSE(picker->isShown());
    // The field is never edited by typing.
    EXPECT_TRUE(field->lineEdit()->isReadOnly());
}

TEST_F(PickerTest, SingleChoiceCommitsAtOnce)
{
    makePicker();
    open();
    EXPECT_TRUE(picker->searchBar());
    EXPECT_TRUE(picker->navigationItem().rightBarButtonItems().empty());
    EXPECT_EQ(picker->titleLabel()->text(), QStringLiteral("Choose"));
    // The panel starts at the top edge of the screen.
    EXPECT_EQ(picker->panel()->frame().top(), 0);

    // In single choice a row commits at once: the panel closes, the field shows the name, and one
    // valueChanged and one delegate call follow.
    choose(1);
    EXPECT_FALSE(picker->isShown());
    EXPECT_EQ(namesOf(picker->selectedItems()), QStringList({"Brian"}));
    EXPECT_EQ(field->text(), QStringLiteral("Brian"));
    EXPECT_EQ(valueChanges, 1);
    ASSERT_EQ(delegate->selections.size(), 1);
    EXPECT_EQ(namesOf(delegate->selections.first().toList()), QStringList({"Brian"}));
    // Once something is chosen the arrow hides and the clear button shows.
    EXPECT_TRUE(picker->arrowView()->isHidden());
    EXPECT_FALSE(picker->clearButton()->isHidden());
    settle();
    // After settling, the panel's table view has left the root view.
    EXPECT_EQ(root->view()->findChildren<uik::UITableView *>().size(), 0);

    // Opened again, the committed row shows its checkmark; another row replaces it.
    open();
    // Row 1 is the committed choice, so it carries the checkmark when the panel reopens.
    auto *cell = picker->tableView()->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), uik::UITableViewCell::AccessoryType::checkmark);
    choose(3);
    EXPECT_EQ(namesOf(picker->selectedItems()), QStringList({"Dana"}));
}

TEST_F(PickerTest, TheLinesBetweenRowsRunTheListsWholeWidth)
{
    makePicker();
    open();
    auto *cell = picker->tableView()->cellForRow({0, 0});
    ASSERT_TRUE(cell);
    const QImage drawn = cell->grab().toImage();
    // The cell's last pixel row is where the separator is drawn; three rows above is plain row
    // background.
    const int bottom = drawn.height() - 1;
    // The line is half a point of gray over the white row, from one edge to the other.
    for (const int x : {0, 7, drawn.width() / 2, drawn.width() - 1}) {
        SCOPED_TRACE(x);
        EXPECT_LT(drawn.pixelColor(x, bottom).lightness(), 245);
        EXPECT_EQ(drawn.pixelColor(x, bottom - 3), QColor(Qt::white));
    }
}

TEST_F(PickerTest, MultipleChoiceKeepsTheOrderOfChoosingUntilDone)
{
    makePicker();
    // Multiple selection adds a subtitle and a Done item on the right of the bar.
    picker->setAllowMultipleSelection(true);
    open();
    ASSERT_TRUE(picker->subtitleLabel());
    EXPECT_EQ(picker->navigationItem().rightBarButtonItem(), picker->doneItem());
    choose(2);
    choose(0);
    choose(3);
    // Choosing row 3 again removes it, leaving Carla and Ada in the order they were chosen.
    choose(3); // taken back out
    EXPECT_TRUE(picker->isShown());
    // Choosing rows only edits; nothing is committed until Done.
    EXPECT_EQ(valueChanges, 0);
    uik::drive::tap(*picker->doneItem());
    // The field joins the chosen names with a comma and a space.
    EXPECT_EQ(field->text(), QStringLiteral("Carla, Ada"));
    EXPECT_EQ(namesOf(picker->selectedItems()), QStringList({"Carla", "Ada"}));
    EXPECT_EQ(valueChanges, 1);
}

TEST_F(PickerTest, CancelDropsTheEditAndDoneWithNothingStillReportsAChange)
{
    makePicker();
    picker->setAllowMultipleSelection(true);
    open();
    choose(0);
    // Commits Ada, the first valueChanged.
    uik::drive::tap(*picker->doneItem());
    settle();

    open();
    choose(1);
    // The left bar item is Cancel, which drops Brian and keeps the committed choice.
    uik::drive::tap(*picker->navigationItem().leftBarButtonItem());
    settle();
    EXPECT_FALSE(picker->isShown());
    EXPECT_EQ(namesOf(picker->selectedItems()), QStringList({"Ada"}));
    EXPECT_EQ(field->text(), QStringLiteral("Ada"));
    EXPECT_EQ(valueChanges, 1);

    open();
    // Done with every row taken out keeps Ada and fires a second valueChanged, but the delegate is
    // not called again.
    choose(0); // the only chosen row, taken out
    uik::drive::tap(*picker->doneItem());
    EXPECT_EQ(namesOf(picker->selectedItems()), QStringList({"Ada"}));
    EXPECT_EQ(field->text(), QStringLiteral("Ada"));
    EXPECT_EQ(valueChanges, 2);
    EXPECT_EQ(delegate->selections.size(), 1);
}

TEST_F(PickerTest, ClearButtonEmptiesTheChoice)
{
    makePicker();
    open();
    choose(0);
    // The second valueChanged comes from the clear, the first from choosing Ada.
    settle(); // the panel covers the button until it has slid away
    uik::drive::tap(*picker->clearButton());
    EXPECT_TRUE(picker->selectedItems().isEmpty());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(picker->arrowView()->isHidden());
    EXPECT_TRUE(picker->clearButton()->isHidden());
    EXPECT_EQ(valueChanges, 2);
}

TEST_F(PickerTest, SearchMatchesTheShownTextInAnyCase)
{
    makePicker();
    picker->setData({named("Ada"), named("Brian"), named("Adam"), named("Radar"), named("Dana")});
    open();
    uik::drive::typeText(*picker->searchBar()->textField(), QStringLiteral("AD"));
    // "AD" matches any case anywhere in the name: Ada, Adam and Radar, but not Brian or Dana.
    EXPECT_EQ(namesOf(picker->filteredItems()), QStringList({"Ada", "Adam", "Radar"}));
    EXPECT_EQ(picker->tableView()->numberOfRows(0), 3);
    // Row 1 of the three filtered rows is Adam.
    choose(1);
    EXPECT_EQ(field->text(), QStringLiteral("Adam"));
    settle();

    // Characters that would mean something to a query are plain text here.
    open();
    // No name contains a literal percent sign, so nothing matches.
    uik::drive::typeText(*picker->searchBar()->textField(), QStringLiteral("%"));
    EXPECT_TRUE(picker->filteredItems().isEmpty());
    // An empty search brings back all five items.
    picker->searchBarTextDidChange(QString());
    EXPECT_EQ(picker->filteredItems().size(), 5);
}

TEST_F(PickerTest, CustomSearchLetsTheOwnerFilter)
{
    makePicker();
    // The picker's own setting and the delegate's answer are both turned on here.
    picker->setIsSearchCustom(true);
    delegate->customSearch = true;
    open();
    uik::drive::typeText(*picker->searchBar()->textField(), QStringLiteral("x"));
    EXPECT_EQ(delegate->searches, QStringList({"x"}));
    EXPECT_EQ(picker->filteredItems().size(), 4); // unchanged until the owner answers
    // Each answer from the owner replaces the rows; the second call grows the list from one to
    // two.
    delegate->searchHandler({named("Xavier")});
    EXPECT_EQ(picker->tableView()->numberOfRows(0), 1);
    delegate->searchHandler({named("Xavier"), named("Xena")});
    EXPECT_EQ(namesOf(picker->filteredItems()), QStringList({"Xavier", "Xena"}));
}

TEST_F(PickerTest, CustomRangeShowsTheWheelsAndDoneCommitsTheirDates)
{
    makePicker(PickerTextField::dateRange);
    const QDate today = QDate::currentDate();
    // The window runs from two years ago to 23:00 today, which bounds what the wheels accept.
    picker->setStartDate(today.addYears(-2).startOfDay());
    picker->setEndDate(QDateTime(today, QTime(23, 0)));
    open();
    // Date-range panels have no search bar.
    EXPECT_FALSE(picker->searchBar());
    const qint64 custom = rowOf(QStringLiteral("Custom range"));
    ASSERT_GE(custom, 0);
    // Choosing Custom range keeps the panel open and shows start and end wheels with a Done item.
    choose(custom);
    ASSERT_TRUE(picker->isShown());
    ASSERT_TRUE(picker->startDatePicker());
    EXPECT_EQ(picker->navigationItem().rightBarButtonItem(), picker->doneItem());
    // The Done button is on the panel's bar, where the user can reach it.
    const auto barItems = picker->navigationBar()->itemViews();
    // Exactly one view on the panel's bar carries the Done item.
    EXPECT_EQ(std::count_if(barItems.begin(), barItems.end(),
                            [&](uik::UIBarItemView *view) { return view->item() == picker->doneItem(); }),
              1);
    // The footer holds the two wheels, one dateWheelHeight each.
    EXPECT_EQ(picker->tableView()->tableFooterView()->frame().height(), 2 * PickerTextField::dateWheelHeight);
    // Each wheel is captioned with the end of the range it sets, within its band and clear of its date.
    const auto captions
        = picker->tableView()->tableFooterView()->findChildren<uik::UILabel *>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(captions.size(), 2);
    for (const auto &[caption, wheel, text] : {std::tuple {captions[0], picker->startDatePicker(), "From"},
                                               std::tuple {captions[1], picker->endDatePicker(), "To"}}) {
        EXPECT_EQ(caption->text(), QString::fromLatin1(text));
        EXPECT_TRUE(caption->isVisible());
        const QRectF date
            = QRectF(wheel->findChild<QWidget *>()->geometry()).translated(wheel->frame().topLeft());
        EXPECT_GE(caption->frame().top(), wheel->frame().top()) << text;
        EXPECT_LE(caption->frame().bottom(), date.top()) << text;
    }
    // The wheels keep within the picker's window.
    picker->startDatePicker()->chooseDate(today.addYears(-5));
    // Five years back lies before the window's start, so the wheel stops at two years back.
    EXPECT_EQ(picker->startDatePicker()->date(), today.addYears(-2));
    picker->startDatePicker()->chooseDate(today.addDays(-20));
    picker->endDatePicker()->chooseDate(today.addDays(-3));

    // Done commits the wheels' dates as the custom range, each at the start of its day.
    uik::drive::tap(*picker->doneItem());
    const Range chosen = picker->selectedDateRange();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen, picker->customDateRange());
    EXPECT_EQ(chosen->startDate, today.addDays(-20).startOfDay());
    EXPECT_EQ(chosen->endDate, today.addDays(-3).startOfDay());
    const QLocale locale(QStringLiteral("en"));
    // The expected text is the two dates in English short format joined by " - ".
    EXPECT_EQ(field->text(),
              locale.toString(today.addDays(-20), QLocale::ShortFormat) + QStringLiteral(" - ")
                  + locale.toString(today.addDays(-3), QLocale::ShortFormat));
    EXPECT_EQ(valueChanges, 1);
    settle();

    // An open-ended preset ends today in the text; reopening with the custom range chosen shows its dates.
    open();
    ASSERT_TRUE(picker->startDatePicker());
    // Reopening with the custom range committed shows its wheels again at the committed start.
    EXPECT_EQ(picker->startDatePicker()->date(), today.addDays(-20));
    choose(rowOf(QStringLiteral("Last 7 days")));
    EXPECT_EQ(picker->selectedDateRange()->name, QStringLiteral("Last 7 days"));
    // Last 7 days has no end date, so the text ends with today's date.
    EXPECT_TRUE(field->text().endsWith(locale.toString(today, QLocale::ShortFormat)));
}

// The panel's bar runs up to the panel's top edge, its items below the top inset: no strip of the white
// panel shows above it, on the phone or the pad.
TEST_F(PickerTest, TheBarCoversThePanelsTop)
{
    // Runs on the phone, then again on the pad; for the pad the device profile changes and the
    // root and field are rebuilt.
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        if (pad) {
            uik::UIDevice::setProfile(uik::DeviceProfile::pad());
            delete field;
            root = showRoot();
            field = new uik::UITextField(QRectF(20, 100, 300, 34));
            root->view()->addSubview(field);
        }
        makePicker();
        open();
        const qreal inset = root->view()->safeAreaInsets().top;
        // A positive top inset is needed for the checks below to distinguish the bar from its
        // items.
        ASSERT_GT(inset, 0);
        uik::UINavigationBar *bar = picker->navigationBar();
        EXPECT_EQ(bar->frame().top(), 0);
        // The bar sits flush on the table, with no gap between them.
        EXPECT_EQ(bar->frame().bottom(), picker->tableView()->frame().top());
        for (const uik::UIBarItemView *item : bar->itemViews())
            EXPECT_GE(item->frame().top(), inset);
        const QImage shown = picker->panel()->grab().toImage();
        // Samples at the top row, halfway into the inset and just below it; none may be white
        // panel.
        for (const int y : {0, int(inset) / 2, int(inset) + 2})
            EXPECT_NE(shown.pixelColor(shown.width() / 2, y), QColor(Qt::white)) << "y " << y;
        // Cancels and settles so the pad pass starts with no panel open.
        uik::drive::tap(*picker->navigationItem().leftBarButtonItem());
        settle();
    }
}

// Escape does what the panel's Cancel does and Return what its Done does, each while the bar shows it, also
// from the search field; no key reaches the screen beneath the panel.
TEST_F(PickerTest, EscapeCancelsAndReturnPressesDoneWhileTheBarShowsThem)
{
    QStringList beneath;
    auto *underneath = new uik::UIButton();
    underneath->setTitle(QStringLiteral("Beneath"));
    // The button beneath answers both Return and Escape, so any key that passed the panel would
    // record a press.
    underneath->setKeyEquivalents(uik::UIButton::returnKey | uik::UIButton::escapeKey);
    underneath->addAction(uik::UIControl::primaryActionTriggered,
                          [&](uik::UIControl &) { beneath << QStringLiteral("pressed"); });
    place(*underneath, QRectF(20, 300, 200, 44));
    struct Row
    {
        const char *name;
        qint32 type;
        bool multiple;
        std::function<void()> edit; // on the open panel, before the key
        Qt::Key key;
        bool closes;
        QStringList chosen; // the committed choice after the key
    };
    // Picks Custom range and moves the start wheel to nine days ago, a date checked after Return
    // commits it.
    const auto chooseCustom = [this] {
        choose(rowOf(QStringLiteral("Custom range")));
        picker->startDatePicker()->chooseDate(QDate::currentDate().addDays(-9));
    };
    // Each row opens a fresh picker, edits it, presses one key and states whether the panel closes
    // and what is committed. The "no Done yet" rows have no Done on the bar, so Return leaves the
    // panel open. "without Cancel" reopens through showWithTitle, which has no Cancel, so Escape
    // leaves it open.
    const std::vector<Row> rows {
        {"multiple choice, Escape",
         PickerTextField::list,
         true,
         [this] { choose(0); },
         Qt::Key_Escape,
         true,
         {}},
        {"multiple choice, Return",
         PickerTextField::list,
         true,
         [this] { choose(2); },
         Qt::Key_Return,
         true,
         {"Carla"}},
        {"multiple choice, Return from the search field",
         PickerTextField::list,
         true,
         [this] {
             choose(1);
             ASSERT_TRUE(picker->searchBar()->textField()->becomeFirstResponder());
             uik::drive::typeText(*picker->searchBar()->textField(), QStringLiteral("a"));
         },
         Qt::Key_Return,
         true,
         {"Brian"}},
        {"multiple choice, keypad Enter",
         PickerTextField::list,
         true,
         [this] { choose(3); },
         Qt::Key_Enter,
         true,
         {"Dana"}},
        {"single choice, no Done yet", PickerTextField::list, false, {}, Qt::Key_Return, false, {}},
        {"single choice, Escape", PickerTextField::list, false, {}, Qt::Key_Escape, true, {}},
        {"dates, no Done yet", PickerTextField::dateRange, false, {}, Qt::Key_Return, false, {}},
        {"dates, custom range, Return",
         PickerTextField::dateRange,
         false,
         chooseCustom,
         Qt::Key_Return,
         true,
         {"Custom range"}},
        {"dates, custom range, Escape",
         PickerTextField::dateRange,
         false,
         chooseCustom,
         Qt::Key_Escape,
         true,
         {}},
        {"without Cancel",
         PickerTextField::list,
         false,
         [this] {
             picker->close();
             settle();
             picker->showWithTitle(QStringLiteral("Pick one"), delegate);
         },
         Qt::Key_Escape,
         false,
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new field and picker per row, so no choice or panel state carries into the next row.
        delete field;
        field = new uik::UITextField(QRectF(20, 100, 300, 34));
        root->view()->addSubview(field);
        valueChanges = 0;
        makePicker(row.type);
        picker->setAllowMultipleSelection(row.multiple);
        open();
        if (row.edit)
            row.edit();
        clock->settle();
        ASSERT_TRUE(picker->isShown());
        ASSERT_TRUE(uik::drive::pressKey(*window, row.key));
        settle();
        EXPECT_EQ(picker->isShown(), !row.closes);
        EXPECT_EQ(namesOf(picker->selectedItems()), row.chosen);
        // Only a Return or Enter that closes the panel goes through Done and fires valueChanged;
        // Escape and the keys that close nothing fire none.
        EXPECT_EQ(valueChanges, row.key == Qt::Key_Escape || !row.closes ? 0 : 1);
        if (row.chosen == QStringList {"Custom range"}) {
            EXPECT_EQ(picker->selectedDateRange()->startDate, QDate::currentDate().addDays(-9).startOfDay());
        }
        EXPECT_TRUE(beneath.isEmpty());
        // Closes panels a row left open, so the next row and the final check start with none.
        if (picker->isShown())
            picker->close();
        settle();
    }
    // With the panel gone, the keys reach the screen again.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    EXPECT_EQ(beneath, QStringList {"pressed"});
}

// Return in a date being typed commits it, and the keyboard leaves with the panel rather than passing on to
// a field of the screen beneath.
TEST_F(PickerTest, ADateTypedInTheCustomRangeKeepsTheKeysFromTheFieldBeneath)
{
    auto *beneath = new uik::UITextField(QRectF(20, 200, 300, 34));
    root->view()->addSubview(beneath);
    makePicker(PickerTextField::dateRange);
    open();
    choose(rowOf(QStringLiteral("Custom range")));
    clock->settle();
    // The QDateEdit inside the start wheel, where a date is typed.
    auto *date = picker->startDatePicker()->findChild<QDateEdit *>();
    ASSERT_TRUE(date);
    // Active, as the user's window is: only then does Qt hand the keyboard on from a widget that goes.
    QApplication::setActiveWindow(window.get());
    date->setFocus();
    ASSERT_TRUE(date->hasFocus());
    // The down arrow changes the date in the edit; the wheel's date read back is what Return must
    // commit.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Down));
    const QDate typed = picker->startDatePicker()->date();
    // Return commits the typed date and closes the panel.
    ASSERT_TRUE(uik::drive::pressKey(*window, Qt::Key_Return));
    settle();
    EXPECT_FALSE(picker->isShown());
    EXPECT_EQ(picker->selectedDateRange()->startDate, typed.startOfDay());
    // The field beneath gets neither focus nor an editing session when the panel goes.
    EXPECT_FALSE(beneath->lineEdit()->hasFocus());
    EXPECT_FALSE(beneath->isEditing());
}

TEST_F(PickerTest, ShowWithTitleHidesCancelAndStartsFromNothing)
{
    makePicker();
    open();
    choose(0);
    settle();
    auto other = std::make_shared<RecordingDelegate>();
    // Reopens with another delegate: the panel has no Cancel, takes the new title and starts with
    // nothing chosen.
    picker->showWithTitle(QStringLiteral("Pick one"), other);
    clock->settle();
    ASSERT_TRUE(picker->isShown());
    EXPECT_FALSE(picker->navigationItem().leftBarButtonItem());
    EXPECT_EQ(picker->titleLabel()->text(), QStringLiteral("Pick one"));
    EXPECT_TRUE(picker->selectedItems().isEmpty());
    choose(2);
    // The choice goes to the new delegate; the first one still has only its earlier selection.
    EXPECT_EQ(other->selections.size(), 1);
    EXPECT_EQ(delegate->selections.size(), 1);
}

TEST_F(PickerTest, ReusedCellNeverShowsAnEarlierRowsPicture)
{
    struct Load
    {
        QString url;
        std::function<void(std::optional<platform::Image>)> completion;
    };
    std::vector<Load> loads;
    makePicker();
    QVariantList items;
    // Sixty rows, so scrolling to the last makes the table reuse row 1's cell for another row.
    for (int i = 0; i < 60; ++i)
        items << named(QStringLiteral("Person %1").arg(i), QStringLiteral("https://pictures/%1").arg(i));
    picker->setData(items);
    picker->setImageUrlPropertyName(QStringLiteral("picture"));
    // The loader only stores each URL and completion; the test finishes loads by hand, in the
    // order it needs.
    picker->setImageLoader([&](const QString &url, auto completion) { loads.push_back({url, completion}); });
    open();

    auto *cell = picker->tableView()->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    // The row's picture view is found by rowImageTag in the cell's content view.
    auto *picture
        = qobject_cast<uik::UIImageView *>(cell->contentView()->viewWithTag(PickerTextField::rowImageTag));
    ASSERT_TRUE(picture);
    const auto rowOneLoad = std::find_if(loads.begin(), loads.end(), [](const Load &l) {
        return l.url == QStringLiteral("https://pictures/1");
    });
    ASSERT_NE(rowOneLoad, loads.end());
    const auto rowOne = rowOneLoad->completion;

    // Scrolled far down, the cell comes back for another row before row 1's picture arrives.
    picker->tableView()->scrollToRow({0, 59}, uik::UITableView::ScrollPosition::bottom, false);
    // The same cell object, read as a picker cell to see which item it now represents.
    auto *reused = static_cast<PickerTableViewCell *>(static_cast<uik::UITableViewCell *>(cell));
    ASSERT_TRUE(reused->representedItem().isValid());
    const QString shownUrl = reused->representedItem().toMap().value(QStringLiteral("picture")).toString();
    ASSERT_NE(shownUrl, QStringLiteral("https://pictures/1"));

    // Row 1's picture arrives late; the cell now shows another item, so its image stays empty.
    rowOne(platform::Image(QImage(88, 88, QImage::Format_ARGB32)));
    EXPECT_FALSE(picture->image());
    const auto current
        = std::find_if(loads.rbegin(), loads.rend(), [&](const Load &l) { return l.url == shownUrl; });
    ASSERT_NE(current, loads.rend());
    // Finishing the current item's load fills the picture.
    current->completion(platform::Image(QImage(88, 88, QImage::Format_ARGB32)));
    EXPECT_TRUE(picture->image());
}

} // namespace
} // namespace velmorant
