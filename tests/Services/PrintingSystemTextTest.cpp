/*
 * Checks that text taken from the printing system is bounded and cleaned before it appears in a
 * message or in the printer list: a queue's name, a printer's description, and what the client
 * program writes to standard error. Each path is driven through StandInPrintClient lp:
 * answerQueues sets the queue listing the client reads and programDoes sets the script the program
 * runs. The exceptions are caught as PrintJobError, and embeddedIn pulls out the embedded text.
 * That text is then measured in graphemes and UTF-16 code units against PrintingSystemText's
 * bounds, and checked to be cut only between whole characters.
 */
#include "Services/CUPSRawPrintTransport.h"
#include "Services/LpPrintClient.h"
#include "Services/PrintJobError.h"
#include "Services/PrintingSystemText.h"
#include "Services/SystemPrinterDirectory.h"
#include "Utilities/Graphemes.h"
#include "support/StandInPrintClient.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A queue that is paused and refuses jobs, with the description given.
QString stoppedQueueListing(const QString& queue, const QString& description)
{
    // The listing puts the queue name alone on a line, then a disabled line with "Paused" and the
    // description, then a not-accepting line. So the queue is both paused and refusing jobs.
    return QStringLiteral("%1\nprinter %1 disabled since Tue Dec 15 10:56:20 2026 -\n\tPaused\n\tDescription: %2\n"
                          "%1 not accepting requests since Tue Dec 15 10:56:15 2026 -\n\tRejecting Jobs\n")
        .arg(queue, description);
}

// The text between a message's wording before and after it.
QString embeddedIn(const QString& message, const QString& before, const QString& after)
{
    // A message worded otherwise returns a marker instead, so the later checks fail and show the
    // first 300 units of the message.
    if (!message.startsWith(before) || !message.endsWith(after))
        return QStringLiteral("<not worded as expected: %1>").arg(message.left(300));
    return message.mid(before.size(), message.size() - before.size() - after.size());
}

// Whether `shown` is `text`'s first whole characters, an ellipsis after them when cut.
bool cutAtACharacter(const QString& shown, const QString& text)
{
    // Text shown unchanged counts as correctly kept.
    if (shown == text)
        return true;
    // Any shortened text must end with the ellipsis, U+2026.
    if (!shown.endsWith(QChar(0x2026)))
        return false;
    QString whole;
    // Whole graphemes are added until they reach the shown length less the ellipsis. If the shown
    // text split a character, this rebuilt prefix overshoots and no longer matches.
    for (const QStringView character : Graphemes::split(text)) {
        if (whole.size() >= shown.size() - 1)
            break;
        whole += character;
    }
    // Both sides are compared trimmed, so spaces at the cut do not matter.
    return whole.trimmed() == shown.chopped(1);
}

} // namespace

// Everything the printing system says that a message or a name on screen embeds: a printer's
// description, a queue's name and a client's complaint, however it reaches the person.
TEST(PrintingSystemText, EveryMessageThatEmbedsPrintingSystemTextIsCutToTwoHundredCharactersAtACharacter)
{
    // A family emoji is 8 UTF-16 units; 100,000 characters of them, so any cut by units splits one.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // "Counter" followed by family emoji up to at least 100,000 UTF-16 units. A cut made by units
    // would land inside an emoji.
    QString longText = QStringLiteral("Counter");
    while (longText.size() < 100000)
        longText += family;
    struct Case {
        const char* what;
        QString before;
        QString after;
        std::function<QString(StandInPrintClient&, const QString& text)> message;
    };
    // The listing puts the text in the paused, refusing queue's description. handOver is expected
    // to throw, and its message names the printer by that description. "<taken>" marks a job that
    // was not refused.
    const auto handedOver = [](StandInPrintClient& lp, const QString& text) {
        lp.answerQueues(stoppedQueueListing(QStringLiteral("Thermal"), text));
        try {
            LpPrintClient(lp.program()).handOver(QStringLiteral("Thermal"), {QStringLiteral("/tmp/receipt.pdf")}, QStringLiteral("receipt"));
        } catch (const PrintJobError& e) {
            return e.message();
        }
        return QStringLiteral("<taken>");
    };
    const std::vector<Case> cases{
        {"a job on a paused queue", QStringLiteral("The printer "), QStringLiteral(" is paused, so the receipt is waiting in its queue."), handedOver},
        {"a job a queue did not accept", QStringLiteral("The printer "), QStringLiteral(" isn't accepting jobs, so the receipt wasn't sent to it."),
         [&handedOver](StandInPrintClient& lp, const QString& text) {
             // The program itself now fails with a complaint on standard error. The message
             // becomes the not-accepting one, still naming the printer by its description.
             lp.programDoes(QStringLiteral("echo 'lp: refused' >&2\nexit 1\n"));
             return handedOver(lp, text);
         }},
        {"the drawer kick on a paused queue", QStringLiteral("The printer "), QStringLiteral(" is paused, so the command is waiting in its queue."),
         [](StandInPrintClient& lp, const QString& text) {
             lp.answerQueues(stoppedQueueListing(QStringLiteral("Thermal"), text));
             try {
                 // The drawer command goes through CUPSRawPrintTransport to the same paused queue.
                 // The message speaks of the command rather than the receipt.
                 CUPSRawPrintTransport{LpPrintClient(lp.program())}.send(QByteArray("\x1b\x70\x00\x19\xfa", 5), QStringLiteral("Thermal"));
             } catch (const PrintJobError& e) {
                 return e.message();
             }
             return QStringLiteral("<sent>");
         }},
        {"what the client said", QString(), QString(),
         [](StandInPrintClient& lp, const QString& text) {
             // The text is written to a file that the script prints to standard error, so the
             // whole message is what the client said.
             QFile said(lp.file(QStringLiteral("said")));
             said.open(QIODevice::WriteOnly);
             said.write(text.toUtf8());
             said.close();
             lp.programDoes(QStringLiteral("cat \"%1\" >&2\nexit 1\n").arg(said.fileName()));
             try {
                 LpPrintClient(lp.program()).run({QStringLiteral("x")});
             } catch (const PrintJobError& e) {
                 return e.message();
             }
             return QStringLiteral("<taken>");
         }},
        {"a printer's description in the printer list", QString(), QString(),
         [](StandInPrintClient& lp, const QString& text) {
             lp.answerQueues(stoppedQueueListing(QStringLiteral("Thermal"), text));
             // The description becomes the printer's shown name. Any count but one is returned as
             // a marker that fails the checks.
             const std::vector<InstalledPrinter> printers = SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters();
             return printers.size() == 1 ? printers[0].name : QStringLiteral("<%1 printers>").arg(printers.size());
         }},
        {"a queue without a description in the printer list", QString(), QString(),
         [](StandInPrintClient& lp, const QString& text) {
             // The text becomes the queue name itself, with no description line, so the name shown
             // is the queue's.
             const QString queue = QString(text).remove(QLatin1Char(' '));
             lp.answerQueues(QStringLiteral("%1\n%1 accepting requests since Tue Dec 15 10:56:15 2026\n").arg(queue));
             const std::vector<InstalledPrinter> printers = SystemPrinterDirectory(LpPrintClient(lp.program())).installedPrinters();
             return printers.size() == 1 ? printers[0].name : QStringLiteral("<%1 printers>").arg(printers.size());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each path runs with the overlong text and with a short one. The short one, under
        // kShownLength, must come through unchanged.
        for (const QString& text : {longText, QStringLiteral("Counter-printer")}) {
            StandInPrintClient lp;
            const QString shown = embeddedIn(c.message(lp, text), c.before, c.after);
            // The bound is counted in graphemes, so a family emoji of 8 units counts as one.
            EXPECT_LE(Graphemes::count(shown), PrintingSystemText::kShownLength) << shown.left(300).toStdString();
            EXPECT_TRUE(cutAtACharacter(shown, text)) << shown.left(300).toStdString();
            if (text.size() < PrintingSystemText::kShownLength) {
                EXPECT_EQ(shown, text);
            }
        }
    }
}

TEST(PrintingSystemText, CharactersThatAreNotSeenAreLeftOutOfNamesDescriptionsAndWhatClientsSay)
{
    struct Case {
        const char* what;
        QString hidden;
        QString shownAs;  // in what a client said
    };
    const std::vector<Case> cases{
        {"escape", QStringLiteral("\x1b"), QStringLiteral(" ")},
        {"line separator", QStringLiteral("\u2028"), QStringLiteral(" ")},
        {"paragraph separator", QStringLiteral("\u2029"), QStringLiteral(" ")},
        {"right-to-left override", QStringLiteral("\u202E"), QString()},
        {"left-to-right embedding", QStringLiteral("\u202A"), QString()},
        {"pop directional formatting", QStringLiteral("\u202C"), QString()},
        {"right-to-left isolate", QStringLiteral("\u2067"), QString()},
        {"pop directional isolate", QStringLiteral("\u2069"), QString()},
        {"right-to-left mark", QStringLiteral("\u200F"), QString()},
        {"Arabic letter mark", QStringLiteral("\u061C"), QString()},
        {"zero-width space", QStringLiteral("\u200B"), QString()},
        {"zero-width non-joiner", QStringLiteral("\u200C"), QString()},
        {"zero-width joiner between letters", QStringLiteral("\u200D"), QString()},
        {"word joiner", QStringLiteral("\u2060"), QString()},
        {"zero-width no-break space", QStringLiteral("\uFEFF"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The hidden character sits between two words, so its removal or replacement shows plainly
        // in the result.
        const QString text = QStringLiteral("Office") + c.hidden + QStringLiteral("Laser");
        EXPECT_TRUE(PrintingSystemText::holdsHiddenCharacters(text));
        // The escape and the line and paragraph separators become a space. Every other case is
        // dropped outright.
        EXPECT_EQ(PrintingSystemText::shown(text), QStringLiteral("Office") + c.shownAs + QStringLiteral("Laser"));

        // A queue named with it is left out; a description with it is, and its queue shown by name.
        const std::vector<PrintQueueState> queues = LpPrintClient::parseQueues(
            QStringLiteral("Ev%1il\nprinter Ev%1il is idle.  enabled since Tue Dec 15 10:56:14 2026\n\tDescription: Evil printer\n"
                           "Office\nprinter Office is idle.  enabled since Tue Dec 15 10:56:14 2026\n\tDescription: %2\n")
                .arg(c.hidden, text));
        // The queue whose own name holds the hidden character is left out of the list entirely.
        // Only Office remains, and its description is refused, so it is shown by its queue name.
        ASSERT_EQ(queues.size(), 1u);
        EXPECT_EQ(queues[0].queue, QStringLiteral("Office"));
        EXPECT_EQ(queues[0].shownName(), QStringLiteral("Office"));

        // In what a client said, as the message shows it.
        StandInPrintClient lp;
        QFile said(lp.file(QStringLiteral("said")));
        said.open(QIODevice::WriteOnly);
        said.write((QStringLiteral("lp: ") + text + QLatin1Char('\n')).toUtf8());
        said.close();
        lp.programDoes(QStringLiteral("cat \"%1\" >&2\nexit 1\n").arg(said.fileName()));
        try {
            LpPrintClient(lp.program()).run({QStringLiteral("x")});
            ADD_FAILURE() << "a refused job was taken";
        } catch (const PrintJobError& e) {
            // The same replacement applies to standard error, and the newline the script printed
            // is not part of the message.
            EXPECT_EQ(e.message(), QStringLiteral("lp: Office") + c.shownAs + QStringLiteral("Laser"));
        }
    }
    // An emoji made of several joined together is one character and stays whole.
    const QString family = QStringLiteral("Family \U0001F468\u200D\U0001F469\u200D\U0001F467 printer");
    // The joiners inside this emoji bind it into one grapheme, so it is not hidden text. It stays
    // whole as a description and as a shown name.
    EXPECT_FALSE(PrintingSystemText::holdsHiddenCharacters(family));
    EXPECT_EQ(PrintingSystemText::shown(family), family);
    EXPECT_EQ(LpPrintClient::parseQueues(QStringLiteral("Office\nprinter Office is idle.\n\tDescription: %1\n").arg(family))[0].shownName(),
              family);
}

// Printing-system text is bounded by its UTF-16 code units as well as its characters, and every
// format character outside an emoji sequence is left out, as are the Hangul fillers.
TEST(PrintingSystemText, FormatCharactersAreLeftOutAndEveryTextIsCutByCodeUnits)
{
    // Repeats part until the text reaches at least the given number of code units. It counts
    // units, not copies, so repeated(joined, 30) is ten copies.
    const auto repeated = [](const QString& part, qsizetype units) {
        QString text;
        while (text.size() < units)
            text += part;
        return text;
    };
    const QString man = QStringLiteral("\U0001F468");
    const QString joined = QStringLiteral("\u200D\U0001F468");
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString england = QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
    const QChar ellipsis(0x2026);
    struct Case {
        const char* what;
        QString text;
        QString shown;
        bool hidden;
    };
    std::vector<Case> cases;
    // Each format character between two words, and the invisible Hangul fillers.
    const std::vector<char32_t> invisible{
        0x00AD,  0x206A,  0x206B,  0x206C,  0x206D,  0x206E, 0x206F, 0xFFF9, 0xFFFA, 0xFFFB, 0xE0001, 0xE0020, 0xE0041, 0xE007F,
        0x115F,  0x1160,  0x3164,  0xFFA0,  0x200B,  0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B,  0x202C,  0x202D,  0x202E,
        0x2060,  0x2061,  0x2062,  0x2063,  0x2064,  0xFEFF, 0x061C, 0x180E, 0x0600, 0x2066, 0x2069,  0xFE0F,  0x110BD, 0x1D173,
    };
    for (const char32_t c : invisible) {
        const std::u32string text = U"Office" + std::u32string(1, c) + U"Laser";
        // fromUcs4 builds the text from code points, since several lie outside the Basic
        // Multilingual Plane.
        cases.push_back({"a format character or filler", QString::fromUcs4(text.data(), qsizetype(text.size())), QStringLiteral("OfficeLaser"), true});
    }
    // Tags, joiners and the emoji variation selector outside an emoji: after a letter.
    cases.push_back({"tags after a letter", QStringLiteral("Office") + england.mid(2) + QStringLiteral("Laser"), QStringLiteral("OfficeLaser"), true});
    // A joiner with nothing after it to join is dropped, and the emoji before it is kept.
    cases.push_back({"a joiner after an emoji", QStringLiteral("Office \U0001F44D\u200D Laser"), QStringLiteral("Office \U0001F44D Laser"), true});
    // Emoji sequences keep what they are made of.
    for (const QString& emoji : {family, england, QStringLiteral("\u2764\uFE0F"), QStringLiteral("1\uFE0F\u20E3"),
                                 QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"), QStringLiteral("\U0001F1EC\U0001F1ED"),
                                 QStringLiteral("\U0001F44D\U0001F3FD"), QStringLiteral("\U0001F469\U0001F3FE\u200D\U0001F4BB"),
                                 QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")})
        cases.push_back({"an emoji sequence", QStringLiteral("Office ") + emoji + QStringLiteral(" Laser"),
                         QStringLiteral("Office ") + emoji + QStringLiteral(" Laser"), false});
    // One character of 100,000 code units: joined emoji, a letter under accents.
    cases.push_back({"a chain of joined emoji of 100,000 code units", QStringLiteral("Printer ") + man + repeated(joined, 100000),
                     QStringLiteral("Printer ") + man + repeated(joined, 30) + ellipsis, false});
    // The first case is one grapheme of 100,000 units. It is cut to "Printer " (8 units), the
    // first emoji (2) and ten joined pairs (30), with no pair split. The second is a letter with
    // its accents cut to kCharacterUnits units in all.
    cases.push_back({"a letter with 100,000 combining accents", QStringLiteral("Printer a") + QString(100000, QChar(0x0301)),
                     QStringLiteral("Printer a") + QString(PrintingSystemText::kCharacterUnits - 1, QChar(0x0301)) + ellipsis, false});
    // Fewer characters than the bound but more code units.
    cases.push_back({"150 family emoji", repeated(family, 150 * 8), repeated(family, 49 * 8) + ellipsis, false});

    for (const Case& c : cases) {
        QString codes;
        // The trace lists the first 40 units as U+ code points, so a failing case shows characters
        // that print as nothing.
        for (const char32_t point : c.text.left(40).toUcs4())
            codes += QStringLiteral(" U+%1").arg(uint(point), 4, 16, QLatin1Char('0')).toUpper();
        SCOPED_TRACE(std::string(c.what) + ":" + codes.toStdString());
        const QString shown = PrintingSystemText::shown(c.text);
        EXPECT_EQ(shown, c.shown) << shown.left(300).toStdString();
        // Both bounds hold together: code units and graphemes.
        EXPECT_LE(shown.size(), PrintingSystemText::kShownUnits);
        EXPECT_LE(Graphemes::count(shown), PrintingSystemText::kShownLength);
        EXPECT_EQ(PrintingSystemText::holdsHiddenCharacters(c.text), c.hidden);
        // As a printer's description in the printer list: one that holds a hidden character is
        // left out and the queue is shown by its name.
        const std::vector<PrintQueueState> queues =
            LpPrintClient::parseQueues(QStringLiteral("Office\nprinter Office is idle.\n\tDescription: %1\n").arg(c.text));
        ASSERT_EQ(queues.size(), 1u);
        // A description holding a hidden character is refused, and the queue falls back to its
        // name. Otherwise the description is shown cut and cleaned as shown() does.
        EXPECT_EQ(queues[0].shownName(), c.hidden ? QStringLiteral("Office") : c.shown);
    }
}
