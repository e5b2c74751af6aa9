/*
 * Tests the catch-block rule on short sources. The first test runs each case through blocks,
 * expects one block, and compares problem's verdict under the case layer's categories with the
 * expected one. The others check that comments, literals and digit separators neither hide a catch
 * nor shift its line, and that an unbalanced block or an unended literal throws.
 */
#include "Sources/CatchBlocks.h"

#include <gtest/gtest.h>

#include <stdexcept>

// The rule the source check enforces, case by case: what lets a catch block pass and what does not.
TEST(CatchBlockRule, ABlockPassesOnlyWhenItsErrorGoesSomewhere)
{
    // A source with one catch, the layer whose categories apply, and whether it should pass.
    struct Case {
        const char* what;
        const char* layer;
        const char* source;
        bool passes;
    };
    // Ways to pass come first, then near misses: another layer's or a debug category, reading only
    // kind(), Q_UNUSED and void casts, a message read into nothing, the words only in comments or
    // texts, and the marker with no reason.
    const std::vector<Case> cases{
        {"rethrows", "Services", "try { f(); } catch (...) { unit.rollback(); throw; }", true},
        {"throws another error", "Services", "try { f(); } catch (const ZipArchiveError&) { throw BackupError::notABackup(); }", true},
        {"logs with its layer's category", "Services", "try { f(); } catch (const StoreError&) { qCWarning(lcServices) << \"Counting failed\"; }", true},
        {"logs critical", "Persistence", "try { f(); } catch (const StoreError&) { qCCritical( lcStore ) << \"x\"; }", true},
        {"a widget layer logs with the ui category", "Views", "try { f(); } catch (const StoreError&) { qCInfo(lcUi) << \"x\"; }", true},
        {"logs with another layer's category", "Services", "try { f(); } catch (const StoreError&) { qCWarning(lcStore) << \"x\"; }", false},
        {"a debug line is off in a shop", "Services", "try { f(); } catch (const StoreError&) { qCDebug(lcServices) << \"x\"; }", false},
        {"a layer without a category cannot log", "Utilities", "try { f(); } catch (const Error&) { qCWarning(lcStore) << \"x\"; }", false},
        {"shows the error's message", "ViewModels", "try { f(); } catch (const StoreError& e) { setError(e.message()); }", true},
        {"hands the error's text on", "Services", "try { f(); } catch (const std::exception& e) { failure = e.what(); }", true},
        {"passes the error whole", "Services", "try { f(); } catch (const BackupError& e) { showError(e); return; }", true},
        {"passes the error among others", "Services", "try { f(); } catch (const BackupError& err) { report(where, err, 2); }", true},
        {"reads the error's kind only", "ViewModels", "try { f(); } catch (const AuthError& e) { if (e.kind() == K::x) return false; }", false},
        {"an empty block", "ViewModels", "try { f(); } catch (const StoreError&) {}", false},
        {"a fallback with a comment", "Services", "try { f(); } catch (const StoreError&) {\n    // An unreadable table counts as no orders.\n}", false},
        {"a named error left unused", "Services", "try { f(); } catch (const StoreError& e) { held = 0; }", false},
        {"silencing the compiler hands nothing on", "Services", "try { f(); } catch (const StoreError& e) { Q_UNUSED(e); held = 0; }", false},
        {"nor does a cast to void", "Services", "try { f(); } catch (const StoreError& e) { (void)e; static_cast<void>(e.what()); }", false},
        {"a message read into nothing", "ViewModels", "try { f(); } catch (const StoreError& e) { e.message(); held = 0; }", false},
        {"a text read into nothing", "Services", "try { f(); } catch (const std::exception& e) {\n    e.what();\n}", false},
        {"a message converted into nothing", "Views", "try { f(); } catch (const StoreError& e) { (void)e.message(); e.message().trimmed(); }", false},
        {"a message used after one read into nothing", "ViewModels", "try { f(); } catch (const StoreError& e) { e.message(); setError(e.message()); }", true},
        {"a message returned", "Services", "try { f(); } catch (const StoreError& e) { return e.message(); }", true},
        {"words in comments and texts are no code", "Views",
         "try { f(); } catch (...) {\n    // throw; qCWarning(lcUi)\n    /* throw */ setText(\"throw qCWarning(lcUi) e.message()\");\n}", false},
        {"a reviewed block says where its error goes", "Persistence",
         "try { f(); } catch (...) {\n    // Handed on: the reading thread throws it as the read's error.\n    rc = SQLITE_NOMEM;\n}", true},
        {"the marker needs its reason", "Persistence", "try { f(); } catch (...) {\n    // Handed on:\n    rc = SQLITE_NOMEM;\n}", false},
        {"a block inside the body", "ViewModels", "try { f(); } catch (const StoreError&) { if (a) { b(); } c(); }", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = CatchBlocks::blocks(c.source);
        // One block also shows that braces nested in a body neither end it early nor start
        // another.
        ASSERT_EQ(found.size(), 1u);
        // problem gives a reason only for a failing block, so no value means it passes.
        EXPECT_EQ(!CatchBlocks::problem(found.front(), CatchBlocks::layerCategories(c.layer)).has_value(), c.passes);
    }
}

TEST(CatchBlockRule, OnlyCodeIsReadForCatchBlocks)
{
    // Each line before the function tries to fool the scan: a comment, digit separators, a quote
    // and braces as characters, prefixed characters, a raw string with a quote, a word that starts
    // with catch, and catch in a string.
    const std::string source = "// catch (...) {} in a comment\n"
                               "const auto big = 1'000'000; const char quote = '\"'; const char brace = '{'; auto wide = U'\"' + u'}';\n"
                               "auto pattern = QStringLiteral(R\"x(catch (a) { \")x\");\n"
                               "void catchUp() { const char* s = \"catch (b) {\"; }\n"
                               "void f()\n{\n    try {\n        g();\n    } catch (const StoreError& e) {\n        if (x) {\n            y();\n        }\n    }\n}\n";
    const auto found = CatchBlocks::blocks(source);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 9);
    // The declaration is the text inside the parentheses, without them.
    EXPECT_EQ(found[0].declaration, "const StoreError& e");
    // The body reaches past the inner block's closing brace.
    EXPECT_NE(found[0].code.find("y();"), std::string::npos);
}

TEST(CatchBlockRule, AFileTheCheckCannotReadFailsIt)
{
    // The outer block's brace is never closed.
    EXPECT_THROW(CatchBlocks::blocks("try { f(); } catch (const StoreError&) { if (x) { }"), std::runtime_error);
    // The string meets a line break before its closing quote.
    EXPECT_THROW(CatchBlocks::blocks("const char* s = \"never ends;\ncatch (...) {}"), std::runtime_error);
}
