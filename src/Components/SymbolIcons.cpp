#include "Components/SymbolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace {

const QHash<QString, QString>& table()
{
    // Symbol name -> freedesktop icon name. Symbolic names first: Adwaita ships mostly those.
    static const QHash<QString, QString> names{
        {QStringLiteral("storefront.fill"), QStringLiteral("go-home-symbolic")},
        {QStringLiteral("cart.fill"), QStringLiteral("emoji-objects-symbolic")},
        {QStringLiteral("cart.fill.badge.plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("basket.fill"), QStringLiteral("emoji-objects-symbolic")},
        {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("applications-science-symbolic")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar-symbolic")},
        {QStringLiteral("shippingbox.fill"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("shippingbox.and.arrow.backward.fill"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("cube.box.fill"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("archivebox.fill"), QStringLiteral("drive-multidisk-symbolic")},
        {QStringLiteral("doc.text"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("truck.box"), QStringLiteral("mail-send-symbolic")},
        {QStringLiteral("truck.box.fill"), QStringLiteral("mail-send-symbolic")},
        {QStringLiteral("person.2"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users-symbolic")},
        {QStringLiteral("person.fill"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("person.fill.questionmark"), QStringLiteral("dialog-question-symbolic")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("person.crop.circle.badge.clock"), QStringLiteral("appointment-soon-symbolic")},
        {QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("contact-new-symbolic")},
        {QStringLiteral("person.crop.rectangle.stack.fill"), QStringLiteral("contact-new-symbolic")},
        {QStringLiteral("person.badge.plus"), QStringLiteral("contact-new-symbolic")},
        {QStringLiteral("person.badge.key.fill"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("receipt"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("banknote"), QStringLiteral("auth-smartcard-symbolic")},
        {QStringLiteral("dollarsign.circle"), QStringLiteral("auth-smartcard-symbolic")},
        {QStringLiteral("dollarsign.circle.fill"), QStringLiteral("auth-smartcard-symbolic")},
        {QStringLiteral("creditcard.fill"), QStringLiteral("auth-smartcard-symbolic")},
        {QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("x-office-spreadsheet-symbolic")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("x-office-presentation-symbolic")},
        {QStringLiteral("list.bullet.clipboard"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("books.vertical"), QStringLiteral("x-office-address-book-symbolic")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("bag.fill"), QStringLiteral("emoji-objects-symbolic")},
        {QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("applications-engineering-symbolic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-revert-symbolic")},
        {QStringLiteral("checkmark"), QStringLiteral("object-select-symbolic")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("emblem-default-symbolic")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("emblem-default-symbolic")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("barcode.viewfinder"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("minus.circle.fill"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("trash"), QStringLiteral("user-trash-symbolic")},
        {QStringLiteral("printer"), QStringLiteral("printer-symbolic")},
        {QStringLiteral("printer.fill"), QStringLiteral("printer-symbolic")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save-symbolic")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("folder-download-symbolic")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("folder-download-symbolic")},
        {QStringLiteral("tray.and.arrow.up"), QStringLiteral("document-send-symbolic")},
        {QStringLiteral("arrow.down.to.line"), QStringLiteral("go-bottom-symbolic")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort-ascending-symbolic")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("envelope.fill"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("paperplane.fill"), QStringLiteral("mail-send-symbolic")},
        {QStringLiteral("message"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("message.fill"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("bubble.left.and.text.bubble.right.fill"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("xmark.circle"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("xmark.octagon"), QStringLiteral("process-stop-symbolic")},
        {QStringLiteral("xmark.octagon.fill"), QStringLiteral("process-stop-symbolic")},
        {QStringLiteral("lock.fill"), QStringLiteral("changes-prevent-symbolic")},
        {QStringLiteral("lock.open.fill"), QStringLiteral("changes-allow-symbolic")},
        {QStringLiteral("key.fill"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("externaldrive.badge.checkmark"), QStringLiteral("drive-harddisk-symbolic")},
        {QStringLiteral("externaldrive.badge.exclamationmark"), QStringLiteral("drive-harddisk-symbolic")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("insert-image-symbolic")},
        {QStringLiteral("building.2"), QStringLiteral("user-home-symbolic")},
        {QStringLiteral("hand.point.right.fill"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("ellipsis.circle.fill"), QStringLiteral("view-more-horizontal-symbolic")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down-symbolic")},
        {QStringLiteral("circle.fill"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("star.fill"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("star.circle"), QStringLiteral("non-starred-symbolic")},
        {QStringLiteral("star.circle.fill"), QStringLiteral("starred-symbolic")},
        {QStringLiteral("tag.fill"), QStringLiteral("bookmark-new-symbolic")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-grid-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("pause.circle"), QStringLiteral("media-playback-pause-symbolic")},
    };
    return names;
}

QIcon standIn()
{
    // A plain dot keeps rows aligned when the theme has no matching icon.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128, 160));
    p.drawEllipse(QRectF(10, 10, 12, 12));
    p.end();
    return QIcon(pm);
}

// Themes such as Adwaita ship their symbolic icons as "<name>.symbolic.png" besides SVG, which
// Qt's theme lookup does not find without an SVG engine; pick those files up directly.
QIcon symbolicPngs(const QString& name)
{
    static QHash<QString, QIcon> cache;
    auto cached = cache.constFind(name);
    if (cached != cache.constEnd())
        return *cached;
    QIcon icon;
    const QString file = name + QStringLiteral(".symbolic.png");
    QStringList themes{QIcon::themeName(), QStringLiteral("Adwaita")};
    themes.removeDuplicates();
    for (const QString& base : QIcon::themeSearchPaths()) {
        for (const QString& theme : themes) {
            const QDir themeDir(base + QLatin1Char('/') + theme);
            if (!themeDir.exists())
                continue;
            for (const QString& size : themeDir.entryList({QStringLiteral("*x*")}, QDir::Dirs)) {
                const QDir sizeDir(themeDir.filePath(size));
                for (const QString& context : sizeDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString path = sizeDir.filePath(context + QLatin1Char('/') + file);
                    if (QFileInfo::exists(path))
                        icon.addFile(path);
                }
            }
        }
        if (!icon.isNull())
            break;
    }
    cache.insert(name, icon);
    return icon;
}

void ensureTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Without a desktop platform theme (offscreen, bare X sessions) Qt knows no theme name.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // ...nor the XDG icon folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory))
        if (!paths.contains(dir))
            paths.append(dir);
    QIcon::setThemeSearchPaths(paths);
}

} // namespace

namespace SymbolIcons {

QString themeName(const QString& symbol) { return table().value(symbol); }

QIcon icon(const QString& symbol)
{
    ensureTheme();
    const QString name = themeName(symbol);
    if (!name.isEmpty()) {
        QIcon themed = QIcon::fromTheme(name);
        if (themed.isNull() && name.endsWith(QLatin1String("-symbolic")))
            themed = symbolicPngs(name);
        if (themed.isNull() && name.endsWith(QLatin1String("-symbolic")))
            themed = QIcon::fromTheme(name.chopped(9));
        if (!themed.isNull())
            return themed;
    }
    return standIn();
}

} // namespace SymbolIcons
