#pragma once

class QLayout;

namespace LayoutItems {

// Takes every item out of the layout at once; its widgets are hidden, out of their parent (so no
// search finds them) and deleted once the event loop is back, as one of them may be the control
// whose click or key is still being handled.
void takeOutAll(QLayout& layout);

} // namespace LayoutItems
