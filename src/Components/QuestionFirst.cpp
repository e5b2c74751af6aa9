/*
 * Builds the body as the question, a blank line and the message, then picks the presenter's
 * overload with or without a cancel label.
 */
#include "Components/QuestionFirst.h"

#include "Services/PlatformServices.h"

namespace QuestionFirst {

bool confirm(MessagePresenter* presenter, const QString& question, const QString& message, const QString& confirmLabel, bool destructive,
             const QString& cancelLabel)
{
    if (!presenter)
        return false;
    const QString body = question + QStringLiteral("\n\n") + message;
    if (cancelLabel.isEmpty())
        return presenter->confirm(question, body, confirmLabel, destructive);
    return presenter->confirm(question, body, confirmLabel, destructive, cancelLabel);
}

} // namespace QuestionFirst
