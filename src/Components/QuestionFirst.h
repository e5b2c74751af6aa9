#pragma once

#include <QString>

class MessagePresenter;

namespace QuestionFirst {

// Asks `question` with the question leading the body as well, over `message`: a window title is
// easily missed, and the question names what it is about. False without a presenter. An empty
// `cancelLabel` gives the usual "Cancel".
bool confirm(MessagePresenter* presenter, const QString& question, const QString& message, const QString& confirmLabel, bool destructive,
             const QString& cancelLabel = QString());

} // namespace QuestionFirst
