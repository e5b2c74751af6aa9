/*
 * Checks the symbol table from several sides: every symbol name the application's sources pass to
 * a symbol-taking call must resolve, every section and product-type symbol must resolve, every
 * table entry must point at an SVG under one icon folder, and drawing must use exactly the colour
 * asked for. The source scan reads the files under src through projectSources and pulls names out
 * with two regular expressions. It then drops dotted texts that are file names, numbers or
 * settings keys. Because the scan works on text, a helper whose name fits neither pattern has its
 * symbols left unchecked.
 */
#include "Components/SymbolIcons.h"
#include "Models/Enums.h"
#include "Services/AppSection.h"
#include "Sources/ProjectSources.h"
#include "ViewModels/ProductTypeLook.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Symbol names written in the sources: dotted names ("cart.fill") anywhere, and any lower-case name
// given first to a call that takes a symbol ("plus", "clock"): SymbolIcons, EmptyStateView,
// StatCard, anything named *symbol*/*icon*, and button helpers (`detailButton("printer", …)`).
QSet<QString> symbolsNamedInSources()
{
    // Matches quoted lower-case text with at least one dot, such as "cart.fill". Capture 1 is the
    // name without its quotes.
    static const QRegularExpression dotted(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)+)")re"));
    // Matches a call or an assignment whose name fits one of the listed forms, followed by a
    // string literal wrapped in QStringLiteral, QLatin1String or QString::fromLatin1. A bare
    // literal passed without one of these wrappers is not seen.
    static const QRegularExpression passed(QStringLiteral(
        R"re((?:SymbolIcons::\w+|EmptyStateView|StatCard|\w*Symbol\w*|[sS]ymbol\s*=|\w*[iI]con\w*|\w*[bB]utton)\s*[(=]\s*(?:QStringLiteral|QLatin1String|QString::fromLatin1)\("([a-z][a-z0-9.]*)"\))re"));
    // Dotted texts that are no symbols: file names, numbers, settings keys, logging categories.
    static const QRegularExpression notSymbol(
        QStringLiteral(R"(^(com|org|dravik)\.|\.(store|sqlite|csv|pdf|json|txt|png|svg|zip|desktop|log|lock|ini|bak|tmp)$|^\d)"));
    QSet<QString> found;
    for (const auto& [path, text] : projectSources({QStringLiteral("src")})) {
        // The SymbolIcons sources themselves are skipped, so the table is not checked against its
        // own entries.
        if (path.contains(QLatin1String("Components/SymbolIcons")))
            continue;
        // Both patterns run over each file, and a name found by both is stored only once in the
        // set.
        for (const QRegularExpression* re : {&dotted, &passed}) {
            auto matches = re->globalMatch(text);
            while (matches.hasNext()) {
                const QString name = matches.next().captured(1);
                if (!notSymbol.match(name).hasMatch())
                    found.insert(name);
            }
        }
    }
    return found;
}

} // namespace

TEST(SymbolIcons, EverySymbolNamedInTheCodeResolves)
{
    const QSet<QString> named = symbolsNamedInSources();
    // The floor of 21 names checks the scan itself: if the patterns stopped matching, the loop
    // below would pass over an empty set.
    ASSERT_GT(named.size(), 20) << "the scan finds the screens' symbols";
    // clock and checkmark have no dot, so finding them shows that the second pattern still
    // matches.
    EXPECT_TRUE(named.contains(QStringLiteral("clock"))) << "single-word symbols given to a screen are found too";
    EXPECT_TRUE(named.contains(QStringLiteral("checkmark")));
    for (const QString& symbol : named)
        EXPECT_TRUE(SymbolIcons::resolves(symbol)) << symbol.toStdString() << " has no icon";
}

TEST(SymbolIcons, EverySectionAndProductTypeSymbolResolves)
{
    // Symbols reached through AppSections::icon and ProductTypeLook are checked from the values
    // themselves, without relying on the scan finding their literals.
    for (AppSection section : AppSections::allCases())
        EXPECT_TRUE(SymbolIcons::resolves(AppSections::icon(section))) << AppSections::icon(section).toStdString();
    for (ProductType type : Enums::allCases<ProductType>())
        EXPECT_TRUE(SymbolIcons::resolves(ProductTypeLook::of(type).symbol)) << ProductTypeLook::of(type).symbol.toStdString();
}

TEST(SymbolIcons, EveryTableEntryComesFromTheOneTheme)
{
    // The path for every table symbol must lie under /icons/breeze/ and end in .svg.
    for (const QString& symbol : SymbolIcons::symbols()) {
        const QString path = SymbolIcons::filePath(symbol);
        EXPECT_TRUE(path.contains(QLatin1String("/icons/breeze/")) && path.endsWith(QLatin1String(".svg")))
            << symbol.toStdString() << " -> " << path.toStdString();
    }
}

TEST(SymbolIcons, DrawsInTheColourAsked)
{
    const QColor red(0xD7, 0x00, 0x15);
    // cart.fill is drawn at 32 pixels square in red, and every solid pixel must match red in its
    // RGB bits.
    const QImage image = SymbolIcons::pixmap(QStringLiteral("cart.fill"), 32, red).toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int painted = 0;
    int otherColour = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Edge pixels are blended; solid ones show the colour exactly.
            if (c.alpha() < 250)
                continue;
            ++painted;
            // The masks drop the alpha byte, so only the red, green and blue parts are compared.
            if ((c.rgb() & 0xFFFFFF) != (red.rgb() & 0xFFFFFF))
                ++otherColour;
        }
    EXPECT_EQ(otherColour, 0) << "every drawn pixel is the one colour";
    // More than 20 solid pixels out of 1024 shows that a symbol was drawn.
    EXPECT_GT(painted, 20) << "the symbol is drawn, not a blank square";
}

TEST(SymbolIcons, IconFollowsThePaletteForItsMode)
{
    // White is passed as the colour. The 24-pixel normal-mode pixmap must then contain at least
    // one fully opaque white pixel.
    const QIcon icon = SymbolIcons::icon(QStringLiteral("plus"), Qt::white);
    ASSERT_FALSE(icon.isNull());
    const QImage normal = icon.pixmap(24, 24).toImage();
    bool sawWhite = false;
    // The outer loop stops once white has been seen; the break inside only leaves the current row.
    for (int y = 0; y < normal.height() && !sawWhite; ++y)
        for (int x = 0; x < normal.width(); ++x)
            if (normal.pixelColor(x, y).alpha() == 255 && (normal.pixelColor(x, y).rgb() & 0xFFFFFF) == 0xFFFFFF) {
                sawWhite = true;
                break;
            }
    EXPECT_TRUE(sawWhite) << "an icon on a filled button is drawn in the button's text colour";
}
