/*
 * Helpers that make the common parts of a settings section: a titled group box with a form layout,
 * caption-size help text with **bold** marking turned into escaped rich text, and a smaller
 * message line that keeps its height, whose colour and text showResult sets.
 */
#include "Views/Settings/SettingsWidgets.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/MnemonicText.h"
#include "Utilities/Palette.h"

#include <QFormLayout>
#include <QGroupBox>

namespace SettingsWidgets {

// The form can be ignored by passing null for `form`; the box still owns the layout.
QGroupBox* sectionBox(const QString& title, const QString& objectName, QWidget* parent, QFormLayout** form)
{
    auto* box = new QGroupBox(MnemonicText::literal(title), parent);
    box->setObjectName(objectName);
    auto* layout = new QFormLayout(box);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->setRowWrapPolicy(QFormLayout::DontWrapRows);
    layout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (form)
        *form = layout;
    return box;
}

QString boldMarked(const QString& text)
{
    // Splitting on the marker makes every odd-indexed piece lie between a pair of markers: "a
    // **b** c" gives ["a ", "b", " c"] and then "a <b>b</b> c". An unpaired marker, as in "a **b",
    // makes the rest bold.
    const QStringList parts = text.split(QStringLiteral("**"));
    QString html;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // Each piece is escaped before any tags are added, so a "<" in the text shows as itself
        // and only the tags added here are markup.
        const QString piece = parts[i].toHtmlEscaped();
        html += i % 2 == 1 ? QStringLiteral("<b>") + piece + QStringLiteral("</b>") : piece;
    }
    return html;
}

QLabel* helpText(const QString& text, QWidget* parent, const QString& objectName)
{
    auto* label = new CaptionLabel(QString(), parent);
    label->setTextFormat(Qt::RichText);
    label->setText(boldMarked(text));
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

MessageLabel* resultLine(QWidget* parent, const QString& objectName, int lines)
{
    auto* line = new MessageLabel(parent);
    line->setObjectName(objectName);
    QFont f = line->font();
    // 85% of the default size, for example 12 points becomes 10.2.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    line->setFont(f);
    // Keeps the room of `lines` lines even while the message is empty, so nothing below moves when
    // a result appears.
    line->holdLines(lines);
    return line;
}

void showResult(MessageLabel* line, const QString& text, bool isError)
{
    // The colour is set before the text, so a new message never shows in the previous result's
    // colour.
    line->setColour(isError ? Palette::error() : Palette::success());
    line->setMessage(text);
}

} // namespace SettingsWidgets
