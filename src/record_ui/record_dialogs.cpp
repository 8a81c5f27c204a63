/*
 * Builds the Qt windows for adding, templating and browsing records and for picking from the
 * dictionary. In the three modeless dialogs a click, focus change, Escape or close box goes
 * through run() to the model's handle(), and the model works back on the widget through the screen
 * and window overrides of RecordDialog. Each is shown first and then started, which opens its
 * model, and it later deletes itself. The picker works the other way round: it calls its model and
 * then redraws everything from it with show_model().
 */
#include "record_ui/record_dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

#include "context/context.h"
#include "platform/qt/cp1251.h"
#include "records/browse_dialog.h"
#include "records/object_windows.h"
#include "records/picker.h"
#include "records/record_dialogs.h"

namespace kq::record_ui {

namespace {

constexpr int kScale = 2;  // pixels per dialog unit

// Geometry is given in dialog units and doubled to pixels: the Add dialog's OK at 204, 20 with
// size 40 by 12 lands at 408, 40 with size 80 by 24. The id becomes the object name, by which a
// control can be found.
void place(QWidget* w, int id, int x, int y, int width, int height) {
  w->setObjectName(QString::number(id));
  w->setGeometry(x * kScale, y * kScale, width * kScale, height * kScale);
}

// The common frame of a record dialog: the Type edit, the check box
// (Add and Browse), focus reporting, closing, placement and the Form menu.
class RecordDialog : public QDialog, public records::FlagScreen, public records::DialogWindow {
 public:
  RecordDialog(Context& ctx, ui::QtUi& ui, ui::winhandle parent, const char* caption, int w, int h,
               std::function<void(const RunError&)> report)
      : QDialog(ui.window(parent)), FlagScreen(ctx, parent), ui_(ui), report_(std::move(report)) {
    // Qt must not delete the dialog on close by itself; close() and closeEvent() schedule that
    // with deleteLater().
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(false);
    setWindowTitle(caption);
    setObjectName(caption);
    resize(w * kScale, h * kScale);
    // Registered in the base constructor because the derived classes pass self_ to their model_,
    // which is initialised after this base is complete.
    self_ = ui.register_window(this);
  }

  ui::winhandle self() const { return self_; }

  // ---- RecordScreen's controls.
  std::string type_text() override { return ui::to_cp1251(type_->text()); }
  void set_type_text(const std::string& t) override { type_->setText(ui::from_cp1251(t)); }
  // A dialog that never called add_mark(), such as Template, has no check box: it reads as
  // unchecked, and setting it does nothing.
  bool mark_checked() override { return mark_ && mark_->isChecked(); }
  void set_mark_checked(bool on) override {
    if (mark_) mark_->setChecked(on);
  }
  // ---- DialogWindow.
  void move(const ui::rct& r) override { setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top); }
  ui::rct client_rect() override { return {0, 0, width(), height()}; }
  // The point is in the dialog's own coordinates and is mapped to the screen. exec() waits for the
  // choice and returns null when the menu is dismissed, in which case no command is sent.
  void popup_menu(ui::pnt at) override {
    QMenu menu(this);
    menu.setObjectName("10068");
    QAction* load = menu.addAction("Load             ");
    QAction* save = menu.addAction("Save");
    QAction* set = menu.addAction("Set");
    QAction* chosen = menu.exec(mapToGlobal(QPoint(at.x, at.y)));
    if (chosen == load) menu_command(10069);
    else if (chosen == save) menu_command(10070);
    else if (chosen == set) menu_command(10071);
  }
  // Called to end the dialog without asking the model. closing_ is set first so that a later close
  // event neither calls the model nor schedules a second deletion. The deletion is deferred
  // because the call may come from inside a handler of the model, which is a member of this widget
  // and has to return before it is destroyed.
  void close() override {
    closing_ = true;
    hide();
    deleteLater();
  }

 protected:
  // Asked before focus, close box, accept and reject events are passed on. The window is shown
  // before its model is opened, so a focus event can arrive too early; it is then dropped.
  virtual bool model_open() const = 0;
  virtual void on_close_box() = 0;
  virtual void on_ok() = 0;
  virtual void on_cancel() = 0;
  virtual void on_focus(bool type_edit) = 0;
  virtual void menu_command(int) {}

  // Runs one event of the model, reporting a run-time error.
  template <class F>
  void run(F&& f) {
    // Only RunError stops here, so that it doesn't travel up through Qt's event dispatch. Steps
    // the model finished before the throw are not undone.
    try {
      f();
    } catch (const RunError& e) {
      if (report_) report_(e);
    }
  }

  // Each dialog's constructor has to call this, since type_text() and set_type_text() use type_
  // without a null test. The label sits one unit lower than the edit to line up with its text. As
  // the label's buddy, the edit gets the focus on Alt+T where the label is "&Type".
  void add_type(int label_x, int edit_x, int y, int edit_w, const char* label) {
    auto* l = new QLabel(label, this);
    place(l, 10047, label_x, y + 1, 19, 12);
    type_ = new QLineEdit(this);
    place(type_, 10048, edit_x, y, edit_w, 12);
    ui::watch_cp1251(type_, [this](const std::string& m) { ui_.message(m + "\n"); });
    type_->installEventFilter(this);
    l->setBuddy(type_);
  }
  void add_mark(std::function<void()> on_click) {
    mark_ = new QCheckBox(this);
    place(mark_, 10049, 2, 2, 7, 12);
    mark_->installEventFilter(this);
    // clicked comes only from the user, not from setChecked(), so a mark set by the model through
    // set_mark_checked() does not come back to it as an event.
    connect(mark_, &QCheckBox::clicked, this, [this, on_click] { run(on_click); });
  }
  QPushButton* button(int id, const char* text, int x, int y, int w, std::function<void()> on_click) {
    auto* b = new QPushButton(text, this);
    place(b, id, x, y, w, 12);
    // An auto-default button would become the one Enter presses as soon as it had the focus. With
    // this off, Enter stays with the button of id 1.
    b->setAutoDefault(false);
    // A button that can't take the focus gets no focus or key events, so it needs no filter.
    if (id == 10052) b->setFocusPolicy(Qt::NoFocus);
    else b->installEventFilter(this);
    if (id == 1) b->setDefault(true);
    // A null handler, as the Help buttons pass, leaves the button unconnected.
    if (on_click) connect(b, &QPushButton::clicked, this, [this, on_click] { run(on_click); });
    return b;
  }

  // Watches the Type edit, the check box and the focusable buttons; the check box counts as a
  // button here. Focus events are only observed and still go on to the widget.
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* b = qobject_cast<QAbstractButton*>(o);
    if (e->type() == QEvent::FocusIn) {
      // A button a click left the focus on is no place for typing: a blank
      // presses only a button reached with the keyboard.
      const auto reason = static_cast<QFocusEvent*>(e)->reason();
      // Tabbing to "Text" stores it in keyed_, so a blank presses it. Clicking "Text" gives a
      // mouse reason and clears keyed_, so a blank typed afterwards is swallowed. Focus entering
      // the Type edit leaves keyed_ unchanged.
      if (b) keyed_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ? b : nullptr;
      if (model_open()) run([&] { on_focus(o == type_); });
    }
    // Both halves of the keystroke are stopped, because Qt pushes a button down on the key press
    // and clicks it on the release.
    if (b && b != keyed_ && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Space || key == Qt::Key_Select) return true;
    }
    return QDialog::eventFilter(o, e);
  }
  void closeEvent(QCloseEvent* e) override {
    // The model hears of the close box first and may call close() in response. That sets closing_
    // and schedules the deletion, which is why closing_ is tested again on the next line instead
    // of once for both.
    if (!closing_ && model_open()) run([&] { on_close_box(); });
    if (!closing_) deleteLater();
    closing_ = true;
    e->accept();
  }
  // The base accept() is deliberately not called: it would hide the dialog, while here it stays up
  // until close() is called.
  void accept() override {
    if (model_open()) run([&] { on_ok(); });
  }
  // Escape arrives here. As with accept(), the model decides and the dialog isn't hidden by this
  // call.
  void reject() override {
    if (model_open()) run([&] { on_cancel(); });
  }

  ui::QtUi& ui_;
  std::function<void(const RunError&)> report_;
  ui::winhandle self_;
  QLineEdit* type_ = nullptr;
  QCheckBox* mark_ = nullptr;
  QPointer<QAbstractButton> keyed_;  // the button the keyboard moved to
  bool closing_ = false;
};

// The events every record dialog hands its model D::model_ (of type D::E).
template <class D>
class ModelDialog : public RecordDialog {
 public:
  using RecordDialog::RecordDialog;

 private:
  // Reaches the derived class's private model_ through the friend declaration there. That member
  // is built after this base, so nothing may call model() while the base is being constructed.
  auto& model() { return static_cast<D*>(this)->model_; }
  const auto& model() const { return static_cast<const D*>(this)->model_; }
  bool model_open() const override { return model().is_open(); }
  void on_close_box() override { model().handle(D::E::close_box); }
  void on_ok() override { model().handle(D::E::ok); }
  void on_cancel() override { model().handle(D::E::cancel); }
  // Every watched control other than the Type edit counts as other_focus, the check box included.
  void on_focus(bool t) override { model().handle(t ? D::E::type_focus : D::E::other_focus); }
};

class AddWidget final : public ModelDialog<AddWidget> {
 public:
  using E = records::AddDialog;
  AddWidget(Context& ctx, ui::QtUi& ui, ui::winhandle parent, std::function<void(const RunError&)> r)
      : ModelDialog(ctx, ui, parent, "Add", 341, 49, std::move(r)), model_(ctx, *this, *this, parent, self_) {
    add_type(17, 39, 2, 294, "Type");
    add_mark([this] { model_.handle(E::mark_box); });
    button(10052, "Dictionary", 12, 20, 50, [this] { model_.handle(E::dictionary); });
    button(10050, "Text", 67, 20, 83, [this] { model_.handle(E::text); });
    button(10051, "Add", 161, 20, 40, [this] { model_.handle(E::add); });
    button(1, "OK", 204, 20, 40, [this] { model_.handle(E::ok); });
    button(2, "Cancel", 248, 20, 40, [this] { model_.handle(E::cancel); });
    button(3, "Help", 291, 20, 40, nullptr);
    button(10053, "Form", 12, 34, 50, [this] { model_.handle(E::form); });
  }
  void start() { run([&] { model_.open(); }); }

 private:
  void menu_command(int id) override {
    // The three menu ids map to events; 10069 gives load, 10070 gives save, and whatever else
    // arrives is taken as set.
    run([&] { model_.handle(id == 10069 ? E::load : id == 10070 ? E::save : E::set); });
  }
  friend class ModelDialog<AddWidget>;
  records::AddDialog model_;
};

class TemplateWidget final : public ModelDialog<TemplateWidget> {
 public:
  using E = records::TemplateDialog;
  TemplateWidget(Context& ctx, ui::QtUi& ui, ui::winhandle parent, std::function<void(const RunError&)> r)
      : ModelDialog(ctx, ui, parent, "Template", 341, 45, std::move(r)),
        model_(ctx, *this, *this, parent, self_) {
    add_type(23, 45, 5, 286, "&Type");
    button(10052, "Dictionary", 24, 27, 50, [this] { model_.handle(E::dictionary); });
    button(1, "OK", 174, 27, 40, [this] { model_.handle(E::ok); });
    button(2, "Cancel", 224, 27, 40, [this] { model_.handle(E::cancel); });
    button(3, "Help", 275, 27, 40, nullptr);
  }
  void start() { run([&] { model_.open(); }); }

 private:
  friend class ModelDialog<TemplateWidget>;
  records::TemplateDialog model_;
};

class BrowseWidget final : public ModelDialog<BrowseWidget> {
 public:
  using E = records::BrowseDialog;
  BrowseWidget(Context& ctx, ui::QtUi& ui, ui::winhandle parent, std::function<void(const RunError&)> r)
      : ModelDialog(ctx, ui, parent, "Browse", 343, 47, std::move(r)),
        model_(ctx, *this, parent, this, self_) {
    add_type(17, 39, 2, 295, "Type");
    add_mark([this] { model_.handle(E::mark_box); });
    struct B {
      int id;
      const char* text;
      int x, y, w;
      E::Event e;
    };
    // Each handler copies its event with e = b.e, because the list and the reference b are gone
    // when the loop ends, long before a click.
    for (const B& b : {B{10052, "Dictionary", 2, 18, 44, E::dictionary}, B{10050, "Text", 49, 18, 40, E::text},
                       B{10056, "Update", 92, 18, 40, E::update}, B{10057, "Delete", 135, 18, 40, E::del},
                       B{10060, "Mark", 178, 18, 40, E::mark_button}, B{10058, "Up", 221, 18, 28, E::up},
                       B{10059, "Down", 252, 18, 28, E::down}, B{10061, "Home", 283, 18, 28, E::home},
                       B{10062, "End", 314, 18, 26, E::end}, B{1, "OK", 221, 32, 36, E::ok},
                       B{2, "Cancel", 260, 32, 36, E::cancel}})
      button(b.id, b.text, b.x, b.y, b.w, [this, e = b.e] { model_.handle(e); });
    button(3, "Help", 299, 32, 36, nullptr);
  }
  bool start() {
    // Stays false when open() throws, so a reported error and a refused opening look the same to
    // the caller, which discards the dialog in both cases.
    bool ok = false;
    run([&] { ok = model_.open(); });
    return ok;
  }

 private:
  friend class ModelDialog<BrowseWidget>;
  records::BrowseDialog model_;
};

// The modal "Dictionary": the edit box, nine rows, the scroll bar 0..1000.
class PickerDialog final : public QDialog {
 public:
  PickerDialog(records::DictionaryPicker& p, QWidget* parent, ui::TellFn tell) : QDialog(parent), p_(p) {
    setWindowTitle("Dictionary");
    setObjectName("Dictionary");
    setModal(true);
    resize(239 * kScale, 139 * kScale);
    edit_ = new QLineEdit(this);
    place(edit_, 10043, 4, 5, 226, 12);
    ui::watch_cp1251(edit_, std::move(tell));
    list_ = new QListWidget(this);
    place(list_, 10045, 4, 28, 210, 73);
    // The list holds just the visible rows, so its own scroll bars would have nothing to scroll;
    // bar_ stands for the place in the whole dictionary.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setFocusPolicy(Qt::ClickFocus);
    // The items are made once and only their texts change later, so show_model() can rely on
    // item(i) for each row below kPickerRows.
    for (int i = 0; i < records::kPickerRows; ++i) list_->addItem(QString());
    bar_ = new QScrollBar(Qt::Vertical, this);
    place(bar_, 10044, 221, 28, 9, 73);
    bar_->setRange(0, 1000);
    bar_->setFocusPolicy(Qt::NoFocus);
    auto* ok = new QPushButton("OK", this);
    place(ok, 1, 106, 119, 40, 12);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    place(cancel, 2, 148, 119, 40, 12);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton("Help", this);
    place(help, 3, 190, 119, 40, 12);
    help->setAutoDefault(false);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
      // setCurrentRow() in show_model() raises this signal too; without the updating_ test each
      // redraw would select again and recurse. Row -1 means no current row.
      if (updating_ || row < 0) return;
      p_.select(row);
      show_model();
    });
    // The arrows step the model by one line. An action with no branch of its own only redraws,
    // which puts the thumb back at the model's position.
    connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) {
      if (action == QAbstractSlider::SliderSingleStepAdd) p_.line_down();
      else if (action == QAbstractSlider::SliderSingleStepSub) p_.line_up();
      else if (action == QAbstractSlider::SliderMove) return;  // dragging: the thumb follows
      show_model();
    });
    connect(bar_, &QScrollBar::sliderReleased, this, [this] {
      // Read once, when the thumb is let go: released halfway, it passes 500 to the model, and the
      // rows are fetched a single time for the whole drag.
      p_.thumb(bar_->sliderPosition());
      show_model();
    });
    // The first fill has to come after the edit, list and bar exist, since it writes to all three.
    show_model();
  }
  void accept() override {
    // The text is handed over before the base call ends exec(), so the model has it by the time
    // the caller sees Accepted.
    p_.ok(ui::to_cp1251(edit_->text()));
    QDialog::accept();
  }

 private:
  void show_model() {
    updating_ = true;
    for (int i = 0; i < records::kPickerRows; ++i) list_->item(i)->setText(ui::from_cp1251(p_.rows()[i]));
    list_->setCurrentRow(p_.selected());
    // Qt emits actionTriggered after moving the slider position but before copying it to the
    // value. Setting the position here therefore overrides Qt's own step with the model's;
    // setValue() covers the calls made outside such an action.
    bar_->setSliderPosition(p_.thumb_pos());
    bar_->setValue(p_.thumb_pos());
    // The edit box is overwritten only when the model offers a new text; otherwise what the user
    // typed stays.
    if (auto e = p_.take_edit()) edit_->setText(ui::from_cp1251(*e));
    updating_ = false;
  }
  records::DictionaryPicker& p_;
  QLineEdit* edit_;
  QListWidget* list_;
  QScrollBar* bar_;
  bool updating_ = false;
};

}  // namespace

// No pointer is kept, as the dialog deletes itself when it closes. The result is true even if
// opening the model raised a run-time error: that was reported, and the window stays.
bool QtRecordDialogs::dlg_add_Create(ui::winhandle parent) {
  auto* d = new AddWidget(ctx_, ui_, parent, report_);
  d->show();
  d->start();
  return true;
}

bool QtRecordDialogs::dlg_template_Create(ui::winhandle parent) {
  auto* d = new TemplateWidget(ctx_, ui_, parent, report_);
  d->show();
  d->start();
  return true;
}

bool QtRecordDialogs::dlg_browse_Create(ui::winhandle parent) {
  auto* d = new BrowseWidget(ctx_, ui_, parent, report_);
  d->show();
  if (d->start()) return true;
  // This is the dialog's own close(), which hides it and schedules its deletion without sending
  // the model a close event.
  d->close();
  return false;
}

bool QtRecordDialogs::dlg_dbmenu_Create(ui::winhandle parent) {
  // Declared before the dialog, which holds a reference to it, and so destroyed after it. If it
  // can't open, no window appears.
  records::DictionaryPicker picker(ctx_);
  if (!picker.open()) return false;
  PickerDialog d(picker, ui_.window(parent), [this](const std::string& m) { ui_.message(m + "\n"); });
  return d.exec() == QDialog::Accepted;
}

}  // namespace kq::record_ui
