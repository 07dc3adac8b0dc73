#include "platform/qtuikit/attributed_label_lines.h"
#include "platform/qtuikit/attributed_text.h"
#include "platform/qtuikit/label_lines.h"
#include "platform/qtuikit/ui_gesture_recognizer.h"
#include "platform/qtuikit/ui_text_view.h"
#include "support/gallery.h"
#include "support/ink.h"
#include "support/uikit_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

using namespace velmorant;
using namespace velmorant::platform::uik;

namespace {

/// What a text view's delegate was asked: the range an edit replaces and the replacement.
struct Offer
{
    TextRange range;
    QString replacement;
    friend bool operator==(const Offer &, const Offer &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Offer &offer)
    {
        return out << "{" << offer.range.location << "," << offer.range.length << " \""
                   << offer.replacement.toStdString() << "\"}";
    }
};

/// A text view on a shown screen, with a delegate that records what it is asked and told.
class TextViews : public test::UIKitTest
{
protected:
    TextViews()
    {
        place(*view, QRectF(20, 100, 240, 120));
        view->shouldChangeTextInRange = [this](UITextView &v, const TextRange &range, const QString &text) {
            offers.push_back({range, text});
            return !limit || (v.text().size() - range.length + text.size() <= *limit
                              && range.location + range.length <= v.text().size());
        };
        view->didChange = [this](UITextView &v) { changes << v.text(); };
        view->didBeginEditing = [this](UITextView &) { editing << "begin"; };
        view->didEndEditing = [this](UITextView &) { editing << "end"; };
    }

    UITextView *view = new UITextView();
    std::optional<qsizetype> limit;
    std::vector<Offer> offers;
    QStringList changes;
    QStringList editing;
};

TEST_F(TextViews, TypingPastTheLimitIsRefusedKeyByKeyAndLeavesTheText)
{
    // The publication message: at most 250 units of 16 bits.
    limit = 250;
    const QString start = QString(247, QLatin1Char('a'));
    view->setText(start);
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({247, 0});

    EXPECT_TRUE(drive::typeText(*view, "xyz!?"));
    EXPECT_EQ(view->text(), start + "xyz");
    EXPECT_EQ(view->editor()->toPlainText(), start + "xyz");
    EXPECT_EQ(offers, (std::vector<Offer> {{{247, 0}, "x"}, {{248, 0}, "y"}, {{249, 0}, "z"},
                                           {{250, 0}, "!"}, {{250, 0}, "?"}}));
    EXPECT_EQ(changes, QStringList({start + "x", start + "xy", start + "xyz"}));
    // The caret stays where typing goes on.
    EXPECT_EQ(view->selectedRange(), (TextRange {250, 0}));

    // Room for one unit: a character of two units (through the input method) does not fit, a key does.
    offers.clear();
    drive::pressKey(*view, Qt::Key_Backspace);
    EXPECT_TRUE(drive::typeText(*view, QString::fromUtf8("\xF0\x9F\x98\x80")));
    EXPECT_TRUE(drive::typeText(*view, QString::fromUtf8("\xC3\xA9")));
    EXPECT_EQ(view->text(), start + QString::fromUtf8("xy\xC3\xA9"));
    EXPECT_EQ(offers, (std::vector<Offer> {{{249, 1}, ""},
                                           {{249, 0}, QString::fromUtf8("\xF0\x9F\x98\x80")},
                                           {{249, 0}, QString::fromUtf8("\xC3\xA9")}}));

    // A paste past the limit is refused whole; undoing asks again.
    offers.clear();
    QApplication::clipboard()->setText("pasted");
    view->setSelectedRange({0, 3});
    drive::pressKey(*view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->text(), start + QString::fromUtf8("xy\xC3\xA9"));
    EXPECT_EQ(offers, (std::vector<Offer> {{{0, 3}, "pasted"}}));
    drive::pressKey(*view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_LE(view->text().size(), 250);
    EXPECT_EQ(view->text(), view->editor()->toPlainText());
}

TEST_F(TextViews, EveryKindOfEditIsOfferedWithTheRangeItReplaces)
{
    struct Case
    {
        const char *name;
        TextRange selection;
        std::function<void(UITextView &)> edit;
        Offer offered;
        QString result;
    };
    const std::vector<Case> cases {
        {"typing over a selection", {6, 5}, [](UITextView &v) { drive::typeText(v, "there"); },
         {{6, 5}, "t"}, "hello there world"},
        {"typing a letter its neighbour repeats", {2, 0}, [](UITextView &v) { drive::typeText(v, "l"); },
         {{2, 0}, "l"}, "helllo world world"},
        {"backspace", {5, 0}, [](UITextView &v) { drive::pressKey(v, Qt::Key_Backspace); }, {{4, 1}, ""},
         "hell world world"},
        {"delete", {0, 0}, [](UITextView &v) { drive::pressKey(v, Qt::Key_Delete); }, {{0, 1}, ""},
         "ello world world"},
        {"return", {5, 0}, [](UITextView &v) { drive::typeText(v, "\n"); }, {{5, 0}, "\n"},
         "hello\n world world"},
        {"cut", {0, 6}, [](UITextView &v) { drive::pressKey(v, Qt::Key_X, Qt::ControlModifier); },
         {{0, 6}, ""}, "world world"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setText("hello world world");
        ASSERT_TRUE(view->becomeFirstResponder());
        view->setSelectedRange(c.selection);
        offers.clear();
        c.edit(*view);
        ASSERT_FALSE(offers.empty());
        EXPECT_EQ(offers.front(), c.offered);
        EXPECT_EQ(view->text(), c.result);
        EXPECT_EQ(view->editor()->toPlainText(), c.result);
    }
}

TEST_F(TextViews, TextSetInCodeIsKeptAsGivenAndAsksAndTellsNothing)
{
    const QString remote = QString::fromUtf8("<b>bold</b> &amp; <img src=\"file:///etc/passwd\">\xC2\xA0" "end");
    view->setText(remote);
    EXPECT_EQ(view->text(), remote);
    EXPECT_EQ(view->editor()->toPlainText().replace(QChar::Nbsp, u' '),
              QString(remote).replace(QChar::Nbsp, u' '));
    EXPECT_TRUE(offers.empty());
    EXPECT_TRUE(changes.isEmpty());

    // An edit next to it keeps the no-break space.
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({0, 0});
    drive::typeText(*view, ">");
    EXPECT_EQ(view->text(), ">" + remote);
}

TEST_F(TextViews, EditingBeginsAndEndsOnceAndOnlyWhenEditable)
{
    EXPECT_FALSE(view->isFirstResponder());
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(view->becomeFirstResponder());
    EXPECT_TRUE(view->isFirstResponder());
    view->resignFirstResponder();
    view->resignFirstResponder();
    EXPECT_EQ(editing, QStringList({"begin", "end"}));

    // No longer editable: editing ends, does not start again, and typing reaches nothing.
    view->becomeFirstResponder();
    view->setEditable(false);
    EXPECT_FALSE(view->becomeFirstResponder());
    EXPECT_EQ(editing, QStringList({"begin", "end", "begin", "end"}));
    QStringList refusals;
    const auto previous = drive::setRefusalHandler(
        [&](const QString &message, const std::source_location &) { refusals << message; });
    EXPECT_FALSE(drive::typeText(*view, "x"));
    drive::setRefusalHandler(previous);
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(refusals[0].contains("is not editing")) << refusals[0].toStdString();
    EXPECT_TRUE(view->text().isEmpty());

    // A hidden text view cannot start editing.
    view->setEditable(true);
    view->setHidden(true);
    EXPECT_FALSE(view->becomeFirstResponder());
}

/// A text view of three lines with room around them on every side, and where its parts lie.
class InsetTextViews : public TextViews
{
protected:
    InsetTextViews()
    {
        view->setTextContainerInset({10, 14, 12, 16});
        view->setText(text);
    }
    qreal lineMiddle(int line) const
    {
        return view->textContainerInset().top
            + (line + 0.5) * QFontMetricsF(view->font().qfont()).lineSpacing();
    }
    /// Where the letters end in the view.
    qreal after(const QString &letters) const
    {
        return view->textContainerInset().left
            + QFontMetricsF(view->font().qfont()).horizontalAdvance(letters);
    }
    bool clickAt(const QPointF &inView) { return drive::tapAt(*window, view->mapTo(window.get(), inView)); }

    const QString text = QStringLiteral("alpha\nbeta gamma\ndelta");
};

// A phone's text view takes a touch in the room around its text as a touch on the text, where nearest.
TEST_F(InsetTextViews, AClickAroundTheTextEditsItAtTheNearestPlace)
{
    auto *bar = new UIView(QRectF(0, 0, 375, 44));
    view->setInputAccessoryView(bar);
    const QSizeF size = view->bounds().size();
    const struct
    {
        const char *where;
        QPointF at;
        qsizetype position;
    } cases[] = {
        {"above the first line", {after("al"), 3}, 2},
        {"left of the second line", {3, lineMiddle(1)}, 6},
        {"right of the second line", {size.width() - 3, lineMiddle(1)}, 16},
        {"below the last line", {after("del"), size.height() - 3}, 20},
        {"in the top right corner", {size.width() - 2, 2}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        view->resignFirstResponder();
        view->setText(text);
        editing.clear();
        ASSERT_TRUE(clickAt(c.at));
        EXPECT_EQ(editing, QStringList({"begin"}));
        EXPECT_TRUE(bar->isVisible());
        ASSERT_TRUE(drive::typeText(*window, QStringLiteral("X")));
        EXPECT_EQ(view->text(), QString(text).insert(c.position, u'X'));
    }
    // Right of a line broken inside a word that fills the width, over the text as in the padding, the place
    // is at the break, after its last letter.
    std::vector<test::ClickInTextBox> rightOfABrokenLine = test::clicksRightOfABrokenLine(*view, *view, 3);
    const QPointF padding(size.width() - 3, rightOfABrokenLine.front().at.y());
    const qsizetype lineEnd = rightOfABrokenLine.front().position;
    rightOfABrokenLine.push_back(
        {"in the padding right of a line broken inside a word", padding, lineEnd, test::longAddress});
    rightOfABrokenLine.push_back(
        {"a drag from left of a line broken inside a word to the padding right of it", padding, lineEnd,
         test::longAddress, QPointF(3, padding.y()), 0});
    test::expectClicksEditAtTheNearestPlace(*view, *view, text, rightOfABrokenLine);
    // A drag from the room beside a line to the room beyond it selects the line.
    view->setText(text);
    ASSERT_TRUE(drive::drag(*view, QPointF(size.width() - 6, 0), QPointF(3, lineMiddle(1))));
    EXPECT_EQ(view->selectedRange(), (TextRange {6, 10}));
}

TEST_F(InsetTextViews, AClickAroundTheTextOfAViewThatCannotBeEditedDoesNothing)
{
    view->setEditable(false);
    for (const bool selectable : {true, false}) {
        SCOPED_TRACE(selectable ? "selectable" : "not selectable");
        view->setSelectable(selectable);
        view->setSelectedRange({2, 3});
        ASSERT_TRUE(clickAt({3, lineMiddle(1)}));
        EXPECT_TRUE(editing.isEmpty());
        EXPECT_NE(window->focusWidget(), view->editor());
        EXPECT_EQ(view->selectedRange(), (TextRange {2, 3}));
    }
}

// On the phone a view's gesture recognizers see a touch before the text view's own editing does, so a tap
// recognizer decides what a tap on a text view that is not being edited does. So too in a window the desktop
// made active, where Qt would give a widget that takes clicks the keys before anything saw the press.
TEST_F(InsetTextViews, ATapRecognizerOfTheViewSeesATapBeforeTheEditingBegins)
{
    QApplication::setActiveWindow(window.get());
    auto tap = std::make_shared<UIGestureRecognizer>();
    QList<bool> editingWhenTapped;
    tap->addTarget([&](UIGestureRecognizer &) {
        editingWhenTapped << view->isFirstResponder();
        view->setText(QString());
        view->becomeFirstResponder();
    });
    view->addGestureRecognizer(tap);
    const struct
    {
        const char *where;
        QPointF at;
    } clicks[] = {{"on the text", {after("al"), lineMiddle(0)}}, {"beside it", {3, lineMiddle(1)}}};
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.where);
        view->resignFirstResponder();
        view->setText(text);
        editingWhenTapped.clear();
        ASSERT_TRUE(clickAt(click.at));
        EXPECT_EQ(editingWhenTapped, QList<bool>({false}));
        ASSERT_TRUE(drive::typeText(*window, QStringLiteral("X")));
        EXPECT_EQ(view->text(), QStringLiteral("X"));
    }
}

TEST_F(TextViews, ALongTextScrollsAndTypingKeepsTheCaretOnView)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    view->setText(lines.join('\n'));
    const qreal lineHeight = QFontMetricsF(view->font().qfont()).lineSpacing();
    EXPECT_GT(view->contentSize().height(), 30 * lineHeight);
    EXPECT_LT(view->contentSize().height(), 30 * (lineHeight + 1.5) + 16);
    EXPECT_EQ(view->contentOffset(), QPointF(0, 0));

    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({view->text().size(), 0});
    drive::typeText(*view, "\nLine 31");
    EXPECT_GT(view->contentOffset().y(), 0);
    const QRectF caret = view->caretRect();
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), view->bounds().height());

    // The user scrolls back to the top: the text's first line is shown below the container inset.
    view->setContentOffset({0, 0});
    view->setSelectedRange({0, 0});
    EXPECT_EQ(view->caretRect().top(), view->textContainerInset().top);

    // A keyboard covers the lower half: typing at the end keeps the caret above it.
    view->setContentInset({0, 0, 60, 0});
    view->setSelectedRange({view->text().size(), 0});
    drive::typeText(*view, "!");
    EXPECT_LE(view->caretRect().bottom(), view->bounds().height() - 60);
    EXPECT_GE(view->caretRect().top(), 0);
}

TEST_F(TextViews, WithoutScrollingTheViewIsAsTallAsItsText)
{
    view->setScrollEnabled(false);
    view->setTextContainerInset({4, 0, 4, 0});
    view->setText("One line");
    const qreal one = view->intrinsicContentSize().height();
    view->setText("One line\nand a second\nand a third");
    const qreal three = view->intrinsicContentSize().height();
    const qreal lineHeight = QFontMetricsF(view->font().qfont()).lineSpacing();
    EXPECT_NEAR(one, lineHeight + 8, 2);
    EXPECT_NEAR(three - one, 2 * lineHeight, 2);
    // Narrower, the same text wraps onto more lines.
    EXPECT_GT(view->sizeThatFits({60, 0}).height(), three);
}

TEST_F(TextViews, GalleryShowsAnEditableMessage)
{
    view->setFont(UIFont::systemFont(15));
    view->setBackgroundColor(QColor(245, 245, 247));
    view->layer().cornerRadius = 8;
    view->setText(QStringLiteral("My top fans this week: @ada, @grace and @linus. Thank you all! #velmorant\n\n"
                                 "<b>not bold</b>: text from outside stays plain."));
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({0, 6});
    EXPECT_FALSE(test::writeGalleryShot(*view, "text_view_message").isEmpty());
}

/// Labels with attributed text, on a shown screen.
class AttributedLabels : public test::UIKitTest
{
protected:
    static QImage shot(UILabel &label)
    {
        label.setBackgroundColor(Qt::white);
        return label.grab().toImage();
    }
    /// The columns in which the image has strongly red pixels.
    static std::pair<int, int> redColumns(const QImage &image)
    {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
};

/// Labels of several lines, as list cells show a tweet.
class WrappedLabels : public test::UIKitTest
{
protected:
    UILabel &labelWith(const QString &text, int lines, qreal height)
    {
        auto *label = new UILabel();
        label->setFont(UIFont::systemFont(13));
        label->setTextColor(Qt::black);
        label->setNumberOfLines(lines);
        label->setText(text);
        place(*label, QRectF(10, 100, 280, height));
        return *label;
    }
    qreal linesHeight(const UILabel &label, int lines) const
    {
        const QFontMetricsF metrics(label.font().qfont());
        return (lines - 1) * metrics.lineSpacing() + metrics.height();
    }
    const QString tweet = QStringLiteral(
        "Smorgasbord draft crème update idea draft idea release idea coffee rain city idea draft idea "
        "@bytes_tp #sunset river naïve garden notes idea notes train river coffee river weekend notes "
        "and a last word to end it");
};

TEST_F(WrappedLabels, ALongTextShowsWholeLinesAndEndsTheLastWithAnEllipsis)
{
    // The lines a label of three lines, or of the height of two and a half, has room for.
    for (const auto &[lines, heightInLines, shown] :
         {std::tuple {3, 3.0, 3}, std::tuple {3, 2.5, 2}, std::tuple {0, 4.0, 4}, std::tuple {2, 6.0, 2}}) {
        SCOPED_TRACE(testing::Message() << lines << " lines in " << heightInLines << " line heights");
        UILabel &probe = labelWith(tweet, lines, 100);
        // A pixel of room above and below, so that whole lines leave the label's edges blank.
        const qreal height = std::ceil(linesHeight(probe, 1) * heightInLines) + 2;
        UILabel &label = labelWith(tweet, lines, height);
        const LabelLines laidOut = LabelLines::fitting(tweet, label.font().qfont(), label.bounds(), lines);
        ASSERT_EQ(laidOut.lines().size(), shown);
        EXPECT_TRUE(laidOut.lines().last().endsWith(QChar(0x2026))) << laidOut.lines().last().toStdString();
        // Cut text would leave ink on the label's top or bottom edge.
        const QRectF ink = test::inkOf(label);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.bottom(), label.bounds().height());
        EXPECT_GT(ink.height(), linesHeight(label, shown) - linesHeight(label, 1));
    }
    // A label asks for the room of its lines, no more.
    UILabel &label = labelWith(tweet, 3, 100);
    EXPECT_EQ(label.sizeThatFits({280, 1000}).height(), std::ceil(linesHeight(label, 3)));
}

TEST_F(WrappedLabels, LineBreaksAfterAShortTextKeepItAtTheTopWithoutAnEllipsis)
{
    UILabel &label = labelWith(QStringLiteral("Coffee at noon\n\n\n"), 3, 0);
    label.setFrame(QRectF(10, 100, 280, std::ceil(linesHeight(label, 3))));
    const LabelLines laidOut = LabelLines::fitting(label.text(), label.font().qfont(), label.bounds(), 3);
    EXPECT_EQ(laidOut.lines(), (QList<QString> {QStringLiteral("Coffee at noon"), QString(), QString()}));
    const QRectF ink = test::inkOf(label);
    EXPECT_LT(ink.bottom(), linesHeight(label, 1));
    // A word wider than the line is broken inside, not drawn past the label's edge.
    UILabel &word = labelWith(QString(60, u'w'), 0, 100);
    EXPECT_LE(test::inkOf(word).right(), word.bounds().width());
    EXPECT_GT(LabelLines(word.text(), word.font().qfont(), 280, 0).lines().size(), 1);
}

TEST_F(AttributedLabels, RunsSplitAndMergeAsAttributesAreAdded)
{
    const TextRunAttributes red {.foregroundColor = QColor(Qt::red)};
    const TextRunAttributes bold {.bold = true};
    AttributedText text("abcdefgh", {.font = UIFont::systemFont(13)});
    text.addAttributes(red, 2, 4);
    text.addAttributes(bold, 4, 10); // cut to the text
    text.addAttributes(red, -3, 1);  // cut to nothing
    using Run = AttributedText::Run;
    const TextRunAttributes base {.font = UIFont::systemFont(13)};
    TextRunAttributes redBase = base, redBold = base, boldBase = base;
    redBase.foregroundColor = redBold.foregroundColor = QColor(Qt::red);
    redBold.bold = boldBase.bold = true;
    EXPECT_EQ(text.runs(), (std::vector<Run> {{0, 2, base}, {2, 2, redBase}, {4, 2, redBold}, {6, 2, boldBase}}));
    // Adding what a run already has joins it to its neighbours.
    text.addAttributes(red, 6, 2);
    text.addAttributes(bold, 2, 2);
    EXPECT_EQ(text.runs(), (std::vector<Run> {{0, 2, base}, {2, 6, redBold}}));
    EXPECT_EQ(text.attributesAt(1), base);
    EXPECT_EQ(text.attributesAt(8), TextRunAttributes {});
}

TEST_F(AttributedLabels, ABoldRedRunIsDrawnBoldAndRedWhereItStands)
{
    // A ranked cell colours the search hits in the message.
    auto *label = new UILabel();
    label->setFont(UIFont::systemFont(17));
    label->setTextColor(Qt::darkGray);
    place(*label, QRectF(10, 100, 300, 40));
    const QString message = QStringLiteral("Thanks to all my fans and friends");
    AttributedText text(message);
    const qsizetype hit = message.indexOf("fans");
    text.addAttributes({.foregroundColor = QColor(200, 0, 0), .bold = true}, hit, 4);
    label->setAttributedText(text);
    EXPECT_EQ(label->text(), message);

    const QFontMetricsF regular(label->font().qfont());
    QFont boldFont = label->font().qfont();
    boldFont.setBold(true);
    const QFontMetricsF bold(boldFont);
    const auto [first, last] = redColumns(shot(*label));
    EXPECT_NEAR(first, regular.horizontalAdvance(message.left(hit)), 2);
    // The last letter's ink ends a little before its advance does.
    EXPECT_NEAR(last, regular.horizontalAdvance(message.left(hit)) + bold.horizontalAdvance("fans"), 3);
    // Bold takes more room than the same letters in the label's font.
    EXPECT_GT(label->sizeThatFits({300, 40}).width(), std::ceil(regular.horizontalAdvance(message)));

    // Plain text again: no run is left over.
    label->setText(message);
    EXPECT_FALSE(label->attributedText());
    EXPECT_EQ(redColumns(shot(*label)).first, -1);
}

TEST_F(AttributedLabels, MarkupInPlainOrAttributedTextIsShownAsWritten)
{
    const QString remote = QStringLiteral("<b>bold</b> &amp; <i>x</i>");
    auto *label = new UILabel();
    label->setFont(UIFont::systemFont(17));
    place(*label, QRectF(10, 100, 340, 40));
    const qreal literal = std::ceil(QFontMetricsF(label->font().qfont()).horizontalAdvance(remote));
    label->setText(remote);
    EXPECT_EQ(label->sizeThatFits({340, 40}).width(), literal);
    label->setAttributedText(AttributedText(remote));
    EXPECT_EQ(label->sizeThatFits({340, 40}).width(), literal);
    EXPECT_EQ(AttributedText(remote).document(label->font(), Qt::black, Qt::AlignLeft, std::nullopt, false)
                  ->toPlainText(),
              remote);
}

TEST_F(AttributedLabels, LinesAreCountedAsThePlainTextsAre)
{
    auto *label = new UILabel();
    label->setFont(UIFont::systemFont(15));
    label->setNumberOfLines(2);
    place(*label, QRectF(10, 100, 120, 100));
    AttributedText text(QStringLiteral("one two three four five six seven eight nine ten"));
    text.addAttributes({.bold = true}, 4, 3);
    label->setAttributedText(text);
    const qreal lineHeight = QFontMetricsF(label->font().qfont()).height();
    EXPECT_NEAR(label->sizeThatFits({120, 100}).height(), 2 * lineHeight, 2);
    label->setNumberOfLines(0);
    EXPECT_GT(label->sizeThatFits({120, 100}).height(), 2.5 * lineHeight);
}

// A tweet's caption on its picture (one line) and a text tweet (three lines), with a search hit in bold red:
// text that the label cannot hold ends its last shown line with an ellipsis, never with a letter cut by
// the label's edge, and the hit keeps its colour.
TEST_F(AttributedLabels, TextTooLongForTheLabelEndsItsLastLineWithAnEllipsis)
{
    const QChar ellipsis(0x2026);
    const QString caption = QStringLiteral("Top fans at the beach https://t.co/QPqQm23U5");
    const QString tweet = QStringLiteral(
        "Top fans at the beach again today, coffee by the river with the whole crew and a long walk home "
        "before the rain came down over the city https://t.co/QPqQm23U5");
    const struct
    {
        const char *name;
        QString text;
        int lines;
        qreal width;
        int shown;
        bool cut;
    } cases[] = {
        {"one line, too narrow", caption, 1, 180, 1, true},
        {"three lines, too narrow", tweet, 3, 200, 3, true},
        {"one line, wide enough", caption, 1, 340, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *label = new UILabel();
        label->setFont(UIFont::systemFont(13));
        label->setTextColor(Qt::black);
        label->setNumberOfLines(c.lines);
        const QFontMetricsF metrics(label->font().qfont());
        // A pixel of room above and below, so that whole lines leave the label's edges blank.
        const qreal height = std::ceil((c.lines - 1) * metrics.lineSpacing() + metrics.height()) + 2;
        place(*label, QRectF(10, 100, c.width, height));
        AttributedText text(c.text);
        text.addAttributes({.foregroundColor = QColor(220, 0, 0), .bold = true}, 4, 4);
        label->setAttributedText(text);

        const QStringList lines = AttributedLabelLines(text, label->font(), Qt::black, Qt::AlignLeft,
                                                       label->bounds(), c.lines)
                                      .lines();
        ASSERT_EQ(lines.size(), c.shown) << lines.join('|').toStdString();
        EXPECT_EQ(lines.last().endsWith(ellipsis), c.cut) << lines.last().toStdString();
        // What is shown is the text's beginning, line after line.
        QString shown = lines.join(' ');
        if (c.cut)
            shown.chop(1);
        EXPECT_TRUE(c.text.simplified().startsWith(shown.simplified())) << shown.toStdString();
        // The ink stays inside the label: nothing is drawn cut by its edges.
        const QRectF ink = test::inkOf(*label);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.bottom(), label->bounds().height());
        EXPECT_LT(ink.right(), label->bounds().width());
        EXPECT_GT(ink.height(), (c.shown - 1) * metrics.lineSpacing()) << "every shown line is drawn";
        EXPECT_GE(redColumns(shot(*label)).first, 0) << "the hit is drawn red";
    }
}

TEST_F(AttributedLabels, GalleryShowsARankedMessageWithItsHitsHighlighted)
{
    auto *label = new UILabel();
    label->setFont(UIFont::systemFont(15));
    label->setTextColor(QColor(60, 60, 60));
    label->setNumberOfLines(0);
    label->setBackgroundColor(Qt::white);
    place(*label, QRectF(10, 100, 300, 90));
    const QString message = QStringLiteral("Fans first! The fans who retweet most are your top FANS. <b>Not markup</b>");
    AttributedText text(message);
    for (qsizetype at = message.indexOf("fans", 0, Qt::CaseInsensitive); at >= 0;
         at = message.indexOf("fans", at + 4, Qt::CaseInsensitive))
        text.addAttributes({.foregroundColor = QColor(220, 0, 0), .bold = true}, at, 4);
    text.addAttributes({.font = UIFont::systemFont(19)}, 0, 11);
    label->setAttributedText(text);
    EXPECT_FALSE(test::writeGalleryShot(*label, "label_attributed_hits").isEmpty());
}

/// Text fields with a clear button, on a shown screen.
class ClearButtons : public test::UIKitTest
{
protected:
    ClearButtons()
    {
        field->setBorderStyle(UITextField::BorderStyle::roundedRect);
        place(*field, QRectF(20, 100, 240, 34));
        field->addAction(UIControl::editingDidBegin, [this](UIControl &) { log << "editingDidBegin"; });
        field->addAction(UIControl::editingDidEnd, [this](UIControl &) { log << "editingDidEnd"; });
        field->addAction(UIControl::editingChanged,
                         [this](UIControl &) { log << "editingChanged " + field->text(); });
        field->didBeginEditing = [this](UITextField &) { log << "didBegin"; };
        field->didEndEditing = [this](UITextField &) { log << "didEnd"; };
    }

    UITextField *field = new UITextField();
    QStringList log;
};

TEST_F(ClearButtons, TheModeSaysWhenTheButtonShowsWhileThereIsText)
{
    using Mode = UITextField::ViewMode;
    struct Case
    {
        Mode mode;
        bool idle;
        bool editing;
    };
    for (const auto &[mode, idle, editing] : {Case {Mode::never, false, false},
                                              Case {Mode::whileEditing, false, true},
                                              Case {Mode::unlessEditing, true, false},
                                              Case {Mode::always, true, true}}) {
        SCOPED_TRACE(int(mode));
        field->resignFirstResponder();
        field->setText("");
        field->setClearButtonMode(mode);
        EXPECT_TRUE(field->clearButton()->isHidden());
        field->setText("query");
        EXPECT_EQ(!field->clearButton()->isHidden(), idle);
        field->becomeFirstResponder();
        EXPECT_EQ(!field->clearButton()->isHidden(), editing);
        drive::typeText(*field, "!");
        EXPECT_EQ(!field->clearButton()->isHidden(), editing);
    }
    // A shown button takes its room from the text's, not from over it.
    field->setClearButtonMode(Mode::always);
    EXPECT_LE(field->lineEdit()->geometry().right(), field->clearButton()->frame().left());
}

TEST_F(ClearButtons, ATapStartsEditingThenEmptiesTheFieldUnlessTheDelegateRefuses)
{
    field->setClearButtonMode(UITextField::ViewMode::always);
    field->setText("fans");
    int asked = 0;
    field->shouldClear = [&](UITextField &) {
        ++asked;
        return true;
    };
    ASSERT_TRUE(drive::tap(*field->clearButton()));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->clearButton()->isHidden());
    EXPECT_EQ(log, QStringList({"editingDidBegin", "didBegin", "editingChanged "}));

    // The search field clears itself, ends editing and refuses the field's own clearing.
    field->setText("fans");
    log.clear();
    field->shouldClear = [&](UITextField &f) {
        f.setText("");
        f.resignFirstResponder();
        return false;
    };
    ASSERT_TRUE(drive::tap(*field->clearButton()));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(log, QStringList({"editingDidEnd", "didEnd"}));
}

} // namespace

namespace {

/// Labels in the app's fonts, on a shown screen.
class ScriptLabels : public test::UIKitTest
{
protected:
    UILabel &labelWith(const QString &text, qreal x)
    {
        auto *label = new UILabel();
        label->setFont(*UIFont::named(QStringLiteral("HelveticaNeue"), 24));
        label->setTextColor(Qt::black);
        label->setBackgroundColor(Qt::white);
        label->setText(text);
        place(*label, QRectF(x, 100, 300, 40));
        return *label;
    }
    /// Pixels between the columns that are ink: dark grey, or coloured when `coloured`.
    static int inkBetween(const QImage &image, qreal from, qreal to, bool coloured)
    {
        int count = 0;
        for (int x = std::max(0, int(from)); x < std::min(image.width(), int(to)); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                const int spread
                    = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                if (coloured ? spread > 60 : (c.value() < 128 && spread < 30))
                    ++count;
            }
        return count;
    }
};

TEST_F(ScriptLabels, JapaneseNamesEmojiAndAccentsAreDrawn)
{
    // A name in kanji, an emoji and an accented word, as followers' names and tweets carry them.
    const QString name = QStringLiteral("美咲");
    const QString emoji = QStringLiteral("\U0001F389");
    UILabel &label = labelWith(name + QLatin1Char(' ') + emoji + QStringLiteral(" Crème"), 20);
    label.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QImage shot = label.grab().toImage();
    const QFontMetricsF metrics(label.font().qfont());
    const qreal nameEnd = metrics.horizontalAdvance(name);
    const qreal emojiStart = metrics.horizontalAdvance(name + QLatin1Char(' '));
    const qreal emojiEnd = metrics.horizontalAdvance(name + QLatin1Char(' ') + emoji);
    EXPECT_GT(nameEnd, 30) << "the kanji take no room";
    EXPECT_GT(inkBetween(shot, 0, nameEnd, false), 80) << "the kanji are blank";
    EXPECT_GT(inkBetween(shot, emojiStart, emojiEnd, true), 80) << "the emoji is blank";
    EXPECT_FALSE(test::writeGalleryShot(label, QStringLiteral("label_kanji_emoji_accents")).isEmpty());

    // The accent is drawn: the word differs from the same word without it.
    UILabel &plain = labelWith(QStringLiteral("Creme"), 20);
    UILabel &accented = labelWith(QStringLiteral("Crème"), 20);
    EXPECT_NE(plain.grab().toImage(), accented.grab().toImage());
}

} // namespace
