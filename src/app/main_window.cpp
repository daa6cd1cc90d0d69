/*
 * Puts the session's task list model into a tree view that fills the window, with fixed column
 * widths and one coloured dot per row status. Start-up calls ApplyState once the session's window
 * state is filled, which copies caption, size and grouping onto the window and centres it. Closing
 * goes through closeEvent: it asks first, then hides the window, runs the shutdown work and quits
 * the application.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace app {
namespace {

// One width per column, read by column index, so the list may have at most nine columns.
constexpr int kColumnWidths[] = {75, 150, 125, 100, 100, 75, 100, 100, 75};

// Row icons by status: stopped, finished, failed, downloading, paused, waiting.
QList<QIcon> StatusIcons() {
  QList<QIcon> icons;
  // The order of the dots sets each status's icon index, 0 for stopped up to 5 for waiting.
  for (const char* colour : {"#9AA3AD", "#4CAF50", "#E53935", "#1E88E5", "#FB8C00", "#FDD835"}) {
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colour));
    painter.drawEllipse(1, 1, 10, 10);
    icons << QIcon(picture);
  }
  return icons;
}

}  // namespace

TTntForm1::TTntForm1(Session& session, ShutdownServices shutdown, QWidget* parent)
    : QMainWindow(parent), ListView1(new QTreeView), session_(session),
      shutdown_(std::move(shutdown)) {
  // The icons go to the model before the model is attached to the view.
  session_.list.SetStatusIcons(StatusIcons());
  ListView1->setModel(&session_.list);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->header()->setSectionsClickable(false);
  ListView1->header()->setStretchLastSection(false);
  ListView1->setStyleSheet(
      "QTreeView { background: #FBFDFF; color: #555555; }"
      "QTreeView::item { border-right: 1px solid #E4E8EE; border-bottom: 1px solid #E4E8EE; }");
  for (int column = 0; column < tasks::TaskListModel::ColumnCount; ++column)
    ListView1->setColumnWidth(column, kColumnWidths[column]);
  setCentralWidget(ListView1);
  resize(987, 594);
}

void TTntForm1::ApplyState() {
  const MainWindowState& state = session_.window;
  setWindowTitle(state.caption);
  if (!state.applicationTitle.isEmpty())
    QApplication::setApplicationDisplayName(state.applicationTitle);
  resize(state.width, state.height);
  const bool grouped = session_.list.GroupView();
  ListView1->setRootIsDecorated(grouped);
  ListView1->setItemsExpandable(grouped);
  if (grouped) {
    ListView1->expandAll();
    // In grouped view each top-level row is spanned across every column, as a header line.
    for (int group = 0; group < session_.list.rowCount(); ++group)
      ListView1->setFirstColumnSpanned(group, {}, true);
  }
  // Centred after the resize above, so rect() already has the new size.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TTntForm1::closeEvent(QCloseEvent* event) {
  // A close that arrives after shutdown has begun is accepted without asking again.
  if (closing_) return event->accept();
  if (!QueryClose(session_)) return event->ignore();
  closing_ = true;
  // Hidden before the shutdown work, so the window is gone while that work runs.
  hide();
  CloseMainWindow(session_, shutdown_);
  event->accept();
  QApplication::quit();
}

}  // namespace app
