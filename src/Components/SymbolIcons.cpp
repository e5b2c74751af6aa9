/*
 * Turns a symbol name into a one-colour icon drawn from Breeze's 22 px SVG files. A symbol goes
 * through the fixed name table to a theme icon name. locate then searches the Breeze folders for
 * that name's file and remembers the answer. render draws the file at the wanted device size,
 * paints every drawn pixel in one colour and keeps the result in QPixmapCache. SymbolIconEngine
 * lets a QIcon call render lazily at whatever size and mode it is painted, and takes the colour
 * from the application palette when none was given.
 */
#include "Components/SymbolIcons.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {

// Symbol name -> Breeze icon name. Only Breeze's monochrome (22 px) icons are used: drawn in one
// colour they all share one line weight and style.
const QHash<QString, QString>& symbolTable()
{
    // Several symbols share one theme icon, for example cart and cart.fill both map to
    // amarok_cart_view. A symbol absent here gets no icon at all, because themeName then returns
    // an empty name.
    static const QHash<QString, QString> names{
        {QStringLiteral("storefront.fill"), QStringLiteral("go-home")},
        {QStringLiteral("building.2"), QStringLiteral("view-bank")},
        {QStringLiteral("cart"), QStringLiteral("amarok_cart_view")},
        {QStringLiteral("cart.fill"), QStringLiteral("amarok_cart_view")},
        {QStringLiteral("cart.fill.badge.plus"), QStringLiteral("amarok_cart_add")},
        {QStringLiteral("basket.fill"), QStringLiteral("amarok_cart_view")},
        {QStringLiteral("bag.fill"), QStringLiteral("amarok_cart_view")},
        {QStringLiteral("tag.fill"), QStringLiteral("tag")},
        {QStringLiteral("gauge.with.dots.needle.50percent"), QStringLiteral("speedometer")},
        {QStringLiteral("percent"), QStringLiteral("format-number-percent")},
        {QStringLiteral("calendar"), QStringLiteral("view-calendar")},
        {QStringLiteral("shippingbox"), QStringLiteral("package")},
        {QStringLiteral("shippingbox.fill"), QStringLiteral("package")},
        {QStringLiteral("shippingbox.and.arrow.backward.fill"), QStringLiteral("archive-extract")},
        {QStringLiteral("cube.box.fill"), QStringLiteral("package")},
        {QStringLiteral("archivebox"), QStringLiteral("object-rows")},
        {QStringLiteral("archivebox.fill"), QStringLiteral("object-rows")},
        {QStringLiteral("doc.text"), QStringLiteral("view-pim-notes")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("view-pim-notes")},
        {QStringLiteral("doc.richtext"), QStringLiteral("document-export")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("document-preview")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy")},
        {QStringLiteral("truck.box"), QStringLiteral("view-bank")},
        {QStringLiteral("truck.box.fill"), QStringLiteral("view-bank")},
        {QStringLiteral("person.2"), QStringLiteral("system-users")},
        {QStringLiteral("person.2.fill"), QStringLiteral("system-users")},
        {QStringLiteral("person.fill"), QStringLiteral("user")},
        {QStringLiteral("person.fill.questionmark"), QStringLiteral("edit-find-user")},
        {QStringLiteral("person.crop.circle"), QStringLiteral("user-identity")},
        {QStringLiteral("person.crop.circle.badge.clock"), QStringLiteral("user-away-extended")},
        {QStringLiteral("person.crop.rectangle.stack"), QStringLiteral("user-properties")},
        {QStringLiteral("person.crop.rectangle.stack.fill"), QStringLiteral("user-properties")},
        {QStringLiteral("person.badge.plus"), QStringLiteral("list-add-user")},
        {QStringLiteral("person.badge.key.fill"), QStringLiteral("dialog-password")},
        {QStringLiteral("receipt"), QStringLiteral("view-financial-list")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo")},
        {QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("edit-undo")},
        {QStringLiteral("banknote"), QStringLiteral("view-financial-account-cash")},
        {QStringLiteral("dollarsign.circle"), QStringLiteral("format-currency")},
        {QStringLiteral("dollarsign.circle.fill"), QStringLiteral("format-currency")},
        {QStringLiteral("creditcard.fill"), QStringLiteral("view-financial-account-credit-card")},
        {QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("office-chart-line")},
        {QStringLiteral("list.bullet.clipboard"), QStringLiteral("view-calendar-list")},
        {QStringLiteral("books.vertical"), QStringLiteral("view-financial-budget")},
        {QStringLiteral("gearshape"), QStringLiteral("settings-configure")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("settings-configure")},
        {QStringLiteral("wrench.and.screwdriver.fill"), QStringLiteral("tools")},
        {QStringLiteral("clock"), QStringLiteral("clock")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("view-history")},
        {QStringLiteral("checkmark"), QStringLiteral("checkmark")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("approved")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("approved")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("edit-find")},
        {QStringLiteral("barcode.viewfinder"), QStringLiteral("view-barcode")},
        {QStringLiteral("plus"), QStringLiteral("list-add")},
        {QStringLiteral("plus.circle.fill"), QStringLiteral("list-add")},
        {QStringLiteral("minus"), QStringLiteral("list-remove")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove")},
        {QStringLiteral("minus.circle.fill"), QStringLiteral("list-remove")},
        {QStringLiteral("trash"), QStringLiteral("edit-delete")},
        {QStringLiteral("printer"), QStringLiteral("document-print")},
        {QStringLiteral("printer.fill"), QStringLiteral("document-print")},
        {QStringLiteral("square.and.arrow.up"), QStringLiteral("document-export")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-import")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("tray.and.arrow.down"), QStringLiteral("download")},
        {QStringLiteral("tray.and.arrow.down.fill"), QStringLiteral("download")},
        {QStringLiteral("tray.and.arrow.up"), QStringLiteral("vcs-push")},
        {QStringLiteral("arrow.down.to.line"), QStringLiteral("go-bottom")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("view-sort")},
        {QStringLiteral("envelope"), QStringLiteral("mail-message")},
        {QStringLiteral("envelope.fill"), QStringLiteral("mail-message")},
        {QStringLiteral("paperplane.fill"), QStringLiteral("document-send")},
        {QStringLiteral("message"), QStringLiteral("dialog-messages")},
        {QStringLiteral("message.fill"), QStringLiteral("dialog-messages")},
        {QStringLiteral("bubble.left.and.text.bubble.right.fill"), QStringLiteral("dialog-messages")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning")},
        {QStringLiteral("info.circle"), QStringLiteral("help-about")},
        {QStringLiteral("xmark"), QStringLiteral("edit-delete-remove")},
        {QStringLiteral("xmark.circle"), QStringLiteral("gtk-close")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("gtk-close")},
        {QStringLiteral("xmark.octagon"), QStringLiteral("process-stop")},
        {QStringLiteral("xmark.octagon.fill"), QStringLiteral("process-stop")},
        {QStringLiteral("lock.fill"), QStringLiteral("object-locked")},
        {QStringLiteral("lock.open.fill"), QStringLiteral("object-unlocked")},
        {QStringLiteral("key.fill"), QStringLiteral("dialog-password")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("externaldrive.badge.checkmark"), QStringLiteral("drive-harddisk")},
        {QStringLiteral("externaldrive.badge.exclamationmark"), QStringLiteral("messagebox_warning")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("insert-image")},
        {QStringLiteral("hand.point.right.fill"), QStringLiteral("go-next")},
        {QStringLiteral("ellipsis.circle.fill"), QStringLiteral("overflow-menu")},
        {QStringLiteral("chevron.right"), QStringLiteral("go-next")},
        {QStringLiteral("chevron.left"), QStringLiteral("go-previous")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down")},
        {QStringLiteral("circle.fill"), QStringLiteral("media-record")},
        {QStringLiteral("star.fill"), QStringLiteral("rating")},
        {QStringLiteral("star.circle"), QStringLiteral("rating-unrated")},
        {QStringLiteral("star.circle.fill"), QStringLiteral("rating")},
        {QStringLiteral("square.grid.2x2"), QStringLiteral("view-list-icons")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh")},
        {QStringLiteral("pause.circle"), QStringLiteral("media-playback-pause")},
    };
    return names;
}

// The folders of the Breeze theme, first the user's own data folders, then the system's.
const QStringList& themeFolders()
{
    // Computed once on first call, so a theme installed while the program runs is not seen until
    // the next start.
    static const QStringList folders = [] {
        QStringList found;
        QStringList bases = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        // The two fixed prefixes come after the standard data locations. Where those already list
        // /usr/share, the same folder comes up twice, and the contains check keeps only its first
        // place in the order.
        bases << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
        for (const QString& base : bases) {
            const QString dir = base + QStringLiteral("/icons/breeze");
            // A breeze folder without an index.theme file is skipped.
            if (QFileInfo::exists(dir + QStringLiteral("/index.theme")) && !found.contains(dir))
                found << dir;
        }
        return found;
    }();
    return folders;
}

// Returns the first existing file of the form folder/context/22/name.svg, trying the folders in
// themeFolders order and, within each folder, the contexts in the listed order. An empty string
// means no folder has the icon.
QString locate(const QString& iconName)
{
    // Keyed by icon name and holding misses too, so a name with no file is searched for on disk
    // only once per process.
    static QHash<QString, QString> cache;
    const auto cached = cache.constFind(iconName);
    if (cached != cache.constEnd())
        return *cached;
    static const QStringList contexts{QStringLiteral("actions"), QStringLiteral("places"), QStringLiteral("devices"),
                                      QStringLiteral("status"), QStringLiteral("emblems"), QStringLiteral("apps")};
    QString path;
    for (const QString& folder : themeFolders()) {
        for (const QString& context : contexts) {
            const QString candidate = folder + QLatin1Char('/') + context + QStringLiteral("/22/") + iconName + QStringLiteral(".svg");
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
        // Leaves the outer loop as soon as the inner one finds a file, so an earlier folder wins
        // over a later one.
        if (!path.isEmpty())
            break;
    }
    cache.insert(iconName, path);
    return path;
}

// Draws into a transparent image of size times dpr device pixels and tags the pixmap with dpr, so
// it covers size logical pixels. For example, 22×22 at dpr 1.5 gives a 33×33 image.
QPixmap render(const QString& path, const QSize& size, const QColor& color, qreal dpr)
{
    const QSize device = (QSizeF(size) * dpr).toSize();
    // The key holds the path, the device pixel size and the colour's QRgb in hexadecimal, so each
    // colour and pixel size is cached on its own.
    const QString key = QStringLiteral("sym:%1:%2x%3:%4").arg(path).arg(device.width()).arg(device.height()).arg(color.rgba(), 8, 16);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so whatever the SVG leaves undrawn stays see-through after the
    // colour fill below.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    // An SVG that fails to load leaves the image blank, and that transparent pixmap is still
    // cached and returned.
    if (renderer.isValid()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Keep the drawing square in the middle of a wider or taller rectangle.
        const int side = qMin(device.width(), device.height());
        // For a 40×30 device image, side is 30 and the drawing is placed at (5, 0).
        renderer.render(&p, QRectF((device.width() - side) / 2.0, (device.height() - side) / 2.0, side, side));
        // SourceIn keeps the alpha the SVG drew and replaces its colour. Every colour in the file
        // becomes the one given, while antialiased edges keep their partial coverage.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Without this, the pixmap would report its device pixels as its logical size.
    pixmap.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Draws the symbol at whatever size is asked, in the given colour or the palette's colour for the
// icon's mode.
class SymbolIconEngine : public QIconEngine {
public:
    // Holds a path that was already resolved, plus an optional colour; an invalid QColor means
    // "follow the palette", as colorFor shows.
    SymbolIconEngine(QString path, QColor color) : m_path(std::move(path)), m_color(std::move(color)) {}

    // QIcon copies its engine through clone when it detaches, so the copy has to carry both
    // fields.
    QIconEngine* clone() const override { return new SymbolIconEngine(m_path, m_color); }

    QString key() const override { return QStringLiteral("SymbolIconEngine"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Uses the target device's pixel ratio, or 1.0 when the painter has no device, so the
        // pixmap matches the screen's pixel density.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, dpr));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return scaledPixmap(size, mode, state, 1.0); }

    // The state is ignored, so on and off icons look the same; only the mode changes the colour.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        return render(m_path, size, colorFor(mode), scale);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A request of 32×24 reports 24×24, matching the square that render centres in a wider
        // rectangle.
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // Any size can be drawn; this list only answers callers that ask which sizes exist.
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48), QSize(64, 64)};
    }

    // The file's base name is the theme icon name: a path ending in actions/22/edit-delete.svg
    // gives edit-delete.
    QString iconName() override { return QFileInfo(m_path).completeBaseName(); }

private:
    // The application palette is read on each call, and the colour is part of render's cache key.
    // A palette change therefore yields newly coloured pixmaps instead of cached old ones.
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled) {
            // When disabled, a given colour is drawn at 40% opacity; without one, the palette's
            // disabled text colour is used unchanged.
            QColor c = m_color.isValid() ? m_color : palette.color(QPalette::Disabled, QPalette::WindowText);
            if (m_color.isValid())
                c.setAlphaF(0.4f);
            return c;
        }
        // Selected icons always get the highlighted text colour, even when a colour was given.
        if (mode == QIcon::Selected)
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        return m_color.isValid() ? m_color : palette.color(QPalette::Active, QPalette::WindowText);
    }

    QString m_path;
    QColor m_color;
};

} // namespace

namespace SymbolIcons {

// QHash::value gives an empty string for an unknown symbol, and the functions below treat that as
// unresolved.
QString themeName(const QString& symbol) { return symbolTable().value(symbol); }

QStringList symbols()
{
    // Sorted, because QHash gives its keys in no fixed order.
    QStringList all = symbolTable().keys();
    all.sort();
    return all;
}

QString filePath(const QString& symbol)
{
    const QString name = themeName(symbol);
    // An unknown symbol never reaches locate, so no empty name is searched for or cached there.
    return name.isEmpty() ? QString() : locate(name);
}

bool resolves(const QString& symbol) { return !filePath(symbol).isEmpty(); }

QIcon icon(const QString& symbol, const QColor& color)
{
    const QString path = filePath(symbol);
    // Returns a null QIcon when the symbol is unresolved, so the widget shows no icon at all.
    if (path.isEmpty())
        return QIcon();
    return QIcon(new SymbolIconEngine(path, color));
}

QPixmap pixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio)
{
    const QString path = filePath(symbol);
    // Unresolved symbols and sizes of zero or less still give a transparent pixmap of at least
    // 1×1. Size 0 gives 1×1, and size 36 with no file gives 36×36; the device pixel ratio is not
    // applied here.
    if (path.isEmpty() || size <= 0) {
        QPixmap empty(qMax(size, 1), qMax(size, 1));
        empty.fill(Qt::transparent);
        return empty;
    }
    return render(path, QSize(size, size), color, devicePixelRatio);
}

} // namespace SymbolIcons
