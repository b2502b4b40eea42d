// The host's window over the test plug-in, driven by real Qt mouse clicks and key presses:
// what the plug-in's observers hear, what the window draws, its dialogs, alerts, folder
// dialog, documents, that it repaints while the host works, and selecting on a page.

#include "../plugin/TestPluginIDs.h"
#include "Desktop.h"
#include "DocumentTabs.h"
#include "DocumentView.h"
#include "HostWindows.h"
#include "Look.h"
#include "ProgressWindow.h"
#include "PublishingSetup.h"
#include "TempDir.h"
#include "TempHome.h"
#include "WholeFile.h"
#include "advert/IAdvertisementAttributes.h"
#include "prefs/ICommonPreferenceData.h"
#include "publish/ConnectionCheck.h"
#include "publish/UrlPassword.h"

#include <layra/CAlert.h>
#include <layra/FolderChooser.h>
#include <layra/IApplication.h>
#include <layra/IBooleanControlData.h>
#include <layra/IObjectModel.h>
#include <layra/IPage.h>
#include <layra/IPageList.h>
#include <layra/IPanelControlData.h>
#include <layra/IPanelMgr.h>
#include <layra/ISelectionManager.h>
#include <layra/ISelectionTargets.h>
#include <layra/ISession.h>
#include <layra/ITextControlData.h>
#include <layra/ITreeViewMgr.h>
#include <layra/SnapshotUtils.h>
#include <layra/TaskProgress.h>
#include <layra/host/Automation.h>
#include <layra/host/Host.h>
#include <layra/host/PageImage.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace {

using folivox::test::TempDir;
using folivox::test::TempHome;
using layra::gui::Desktop;

/** Runs `act` once the modal window it waits for (a menu, a message box) is up. */
void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
      modal = QApplication::activePopupWidget();
    act(modal);
  });
}

/** Runs `act` on the first message box that comes up, however many times the host runs the
 *  event loop before it does. */
void WhenMessageBox(std::function<void(QMessageBox*)> act) {
  auto* poll = new QTimer();
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    auto* box = dynamic_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box)
      return;
    poll->stop();
    poll->deleteLater();
    act(box);
  });
  poll->start(10);
}

int DarkPixels(const QImage& image, const QRect& area) {
  int dark = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      dark += qGray(image.pixel(x, y)) < 100;
  return dark;
}

class Window : public testing::Test {
protected:
  void SetUp() override {
    fHost = layra::Host::Create(
                layra::HostOptions{
                    fHome.configDir() / "layra", {TEST_PLUGIN_DIR}, 1, layra::AlertAnswer::Default})
                .value();
    fHost->Start();
    fUI.reset(static_cast<ITestUI*>(CreateObject(kTestLogBoss, IID_ITESTUI)));
    ASSERT_TRUE(fUI);
    fUI->SetRowCount(6);
    fWindow = std::make_unique<Desktop>(*fHost);
    fWindow->show();
    Panels()->ShowPanelByWidgetID(kTestPanelWidgetID, true);
    QCoreApplication::processEvents();
    fUI->TakeLog();
  }
  void TearDown() override {
    fWindow.reset();
    fUI.reset();
    fHost.reset();
  }

  static InterfacePtr<IPanelMgr> Panels() {
    InterfacePtr<IApplication> application(GetExecutionContextSession()->QueryApplication());
    return InterfacePtr<IPanelMgr>(application->QueryPanelManager());
  }
  static IControlView* Find(IControlView* root, WidgetID id) {
    InterfacePtr<IPanelControlData> children(root, UseDefaultIID());
    return children ? children->FindWidget(id, 9999) : nullptr;
  }
  IControlView* Find(WidgetID id) {
    return Find(Panels()->GetPanelFromWidgetID(kTestPanelWidgetID), id);
  }
  /** A cell of a row on screen, rows from 1. */
  IControlView* Cell(int row, WidgetID cell) {
    InterfacePtr<IPanelControlData> rows(Find(kTestListWidgetID), UseDefaultIID());
    return Find(rows->GetWidget(row - 1), cell);
  }
  template <class Shown> Shown* Qt(IControlView* view) {
    auto* widget = dynamic_cast<Shown*>(fWindow->WidgetFor(view));
    EXPECT_TRUE(widget);
    return widget;
  }
  void Rebuild() {
    InterfacePtr<ITreeViewMgr> tree(Find(kTestListWidgetID), UseDefaultIID());
    tree->ChangeRoot();
  }
  std::vector<std::string> Log() { return fUI->TakeLog(); }
  static bool Has(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
  }

  TempHome fHome;
  std::unique_ptr<layra::Host> fHost;
  InterfacePtr<ITestUI> fUI;
  std::unique_ptr<Desktop> fWindow;
};

TEST_F(Window, ARowsCheckBoxClickedReachesThePluginsObserverAndAPluginChangeShowsAtOnce) {
  QTest::mouseClick(Qt<QCheckBox>(Cell(2, kTestRowCheckBoxWidgetID)), ::Qt::LeftButton);
  EXPECT_TRUE(Has(Log(), "row 2 on"));
  // The plug-in redraws its rows from its own state: the tick stays.
  Rebuild();
  EXPECT_TRUE(Qt<QCheckBox>(Cell(2, kTestRowCheckBoxWidgetID))->isChecked());
  EXPECT_FALSE(Qt<QCheckBox>(Cell(3, kTestRowCheckBoxWidgetID))->isChecked());
  InterfacePtr<ITextControlData> label(Cell(4, kTestRowTextWidgetID), UseDefaultIID());
  label->SetString(PMString("Renamed", PMString::kDontTranslateDuringCall));
  EXPECT_EQ(Qt<QLabel>(Cell(4, kTestRowTextWidgetID))->text(), "Renamed");
  // A text too long for its frame is cut on one line and whole in the tool tip.
  const QString longer = "Did not download\nthe configuration file of this section";
  label->SetString(PMString(longer.toStdString(), PMString::kDontTranslateDuringCall));
  EXPECT_TRUE(Qt<QLabel>(Cell(4, kTestRowTextWidgetID))->text().endsWith(u'…'));
  EXPECT_EQ(Qt<QLabel>(Cell(4, kTestRowTextWidgetID))->toolTip(), longer);
  // The plug-in keeps its ticks beyond this host: take this one off again.
  QTest::mouseClick(Qt<QCheckBox>(Cell(2, kTestRowCheckBoxWidgetID)), ::Qt::LeftButton);
  EXPECT_TRUE(Has(Log(), "row 2 off"));

  // Off screen the palette keeps its widgets, and what changes meanwhile shows when it is back:
  // fewer rows, and no row left over from before.
  Panels()->HidePanelByWidgetID(kTestPanelWidgetID);
  fUI->SetRowCount(3);
  Rebuild();
  Panels()->ShowPanelByWidgetID(kTestPanelWidgetID, true);
  QWidget* rows = fWindow->WidgetFor(Cell(1, kTestRowTextWidgetID))->parentWidget()->parentWidget();
  int shown = 0;
  for (QWidget* row : rows->findChildren<QWidget*>(QString(), ::Qt::FindDirectChildrenOnly))
    shown += row->isVisibleTo(rows);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(Qt<QLabel>(Cell(3, kTestRowTextWidgetID))->text(), "Row 3");
}

TEST_F(Window, APasswordFieldShowsBulletsAndThePluginReceivesTheText) {
  auto* field = Qt<QLineEdit>(Find(kTestPasswordWidgetID));
  auto typed = [&](const char* text) {
    field->clear();
    QTest::keyClicks(field, text);
    field->clearFocus();
    QCoreApplication::processEvents();
    return field->grab().toImage();
  };
  const QImage secret = typed("secret");
  InterfacePtr<ITextControlData> data(Find(kTestPasswordWidgetID), UseDefaultIID());
  EXPECT_EQ(data->GetString().GetUTF8String(), "secret");
  EXPECT_TRUE(Has(Log(), "panel 1931 0x62c #0x900017"));
  // Any text of the same length looks the same; a shorter one does not.
  EXPECT_EQ(typed("qwerty"), secret);
  EXPECT_NE(typed("abc"), secret);
  EXPECT_EQ(data->GetString().GetUTF8String(), "abc");
}

TEST_F(Window, APanelMenuEntryPerformsItsAction) {
  layra::gui::PaletteDock* dock = fWindow->Palette(kTestPanelWidgetID);
  ASSERT_TRUE(dock && dock->isVisible());
  QStringList entries;
  WhenModal([&](QWidget* popup) {
    QMenu* menu = dock->PanelMenu();
    ASSERT_EQ(popup, menu);
    for (QAction* action : menu->actions())
      entries.push_back(action->isSeparator() ? "-" : action->text());
    QAction* increment = menu->actions().at(2);
    QTest::mouseClick(menu, ::Qt::LeftButton, {}, menu->actionGeometry(increment).center());
  });
  QTest::mouseClick(dock->MenuButton(), ::Qt::LeftButton);
  EXPECT_EQ(entries, (QStringList{"Hello", "-", "Increment", "Show dialog"}));
  InterfacePtr<ITestCounter> counter(
      static_cast<ITestCounter*>(fHost->Workspace().Instantiate(IID_ITESTCOUNTER)));
  EXPECT_EQ(counter->Get(), 1);

  // The entries a plug-in puts in the main menu: in the menu bar, in their order, an unknown
  // action's entry disabled, and chosen like any menu entry.
  const auto shown = [](QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions())
      items.push_back(
          action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "" : " (off)"));
    return items;
  };
  QStringList bar;
  QMenu* test = nullptr;
  for (QAction* menu : fWindow->menuBar()->actions()) {
    bar.push_back(menu->text());
    test = menu->text() == "&Test" ? menu->menu() : test;
  }
  EXPECT_EQ(bar, (QStringList{"&File", "&Edit", "&View", "&Test", "&Window"}));
  ASSERT_TRUE(test);
  EXPECT_EQ(shown(test), (QStringList{"Hello", "Increment", "-", "More"}));
  EXPECT_EQ(shown(test->actions().back()->menu()), QStringList{"Show dialog (off)"});
  const QStringList edit = shown(fWindow->menuBar()->actions().at(1)->menu());
  EXPECT_EQ(edit.mid(edit.size() - 2), (QStringList{"-", "Show dialog"}));
  QTest::mouseClick(fWindow->menuBar(), ::Qt::LeftButton, {},
                    fWindow->menuBar()->actionGeometry(test->menuAction()).center());
  ASSERT_EQ(QApplication::activePopupWidget(), test);
  QTest::mouseClick(test, ::Qt::LeftButton, {},
                    test->actionGeometry(test->actions().at(1)).center());
  EXPECT_EQ(counter->Get(), 2);
}

TEST_F(Window, ADialogIsModalAndItsCancelAppliesNothing) {
  struct Case {
    const char* name;
    std::function<void(layra::gui::HostDialog*)> close;
    std::vector<std::string> steps;
  };
  auto click = [this](WidgetID button) {
    return [this, button](layra::gui::HostDialog* dialog) {
      QTest::mouseClick(Qt<QPushButton>(Find(dialog->View(), button)), ::Qt::LeftButton);
    };
  };
  const Case cases[] = {
      {"Cancel", click(kCancelButtonWidgetID), {"closing"}},
      {"Escape", [](auto* dialog) { QTest::keyClick(dialog, ::Qt::Key_Escape); }, {"closing"}},
      {"OK", click(kOKButtonWidgetID), {"validate", "apply", "closing"}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(fHost->PerformAction(kTestDialogAction));
    layra::gui::HostDialog* dialog = fWindow->FrontDialog();
    ASSERT_TRUE(dialog) << c.name;
    EXPECT_TRUE(dialog->isVisible() && dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Show dialog");
    QTest::keyClicks(Qt<QLineEdit>(Find(dialog->View(), kTestDialogEditWidgetID)), "fine");
    Log();
    c.close(dialog);
    std::vector<std::string> heard;
    for (const std::string& line : Log())
      if (!line.starts_with("dialog "))
        heard.push_back(line);
    EXPECT_EQ(heard, c.steps) << c.name;
    EXPECT_FALSE(fWindow->FrontDialog()) << c.name;
  }
  // The preferences dialog is named after its page.
  layra::Automation automation;
  ASSERT_EQ(automation.OpenPreferences("#0x900021").error(), "");
  ASSERT_TRUE(fWindow->FrontDialog());
  EXPECT_EQ(fWindow->FrontDialog()->windowTitle(), "Preferences \u2014 Test settings");
  QTest::keyClick(fWindow->FrontDialog(), ::Qt::Key_Escape);
}

TEST_F(Window, AnAlertIsAMessageBoxWithItsButtonsAndDefault) {
  layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Interactive);
  QStringList buttons;
  QString preset;
  WhenModal([&](QWidget* modal) {
    auto* box = dynamic_cast<QMessageBox*>(modal);
    ASSERT_TRUE(box);
    for (QAbstractButton* button : box->buttons())
      buttons.push_back(button->text());
    preset = box->defaultButton()->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "Later")
        QTest::mouseClick(button, ::Qt::LeftButton);
  });
  const std::int16_t answer =
      CAlert::ModalAlert(PMString("Send now?", PMString::kDontTranslateDuringCall),
                         PMString("Send", PMString::kDontTranslateDuringCall),
                         PMString("Later", PMString::kDontTranslateDuringCall),
                         PMString("Never", PMString::kDontTranslateDuringCall), 2, kQuestionIcon);
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Later", "Never", "Send"}));
  EXPECT_EQ(preset, "Later");
  EXPECT_EQ(answer, 2);
}

TEST_F(Window, TheFolderChooserIsAFolderDialog) {
  TempDir folder;
  WhenModal([&](QWidget* modal) {
    auto* dialog = dynamic_cast<QFileDialog*>(modal);
    ASSERT_TRUE(dialog);
    dialog->setDirectory(QString::fromStdString(folder.path().string()));
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(buttons);
    QTest::mouseClick(buttons->buttons().at(0), ::Qt::LeftButton);
  });
  const std::vector<IDFile> chosen =
      FolderChooser::Choose(PMString("Where to", PMString::kDontTranslateDuringCall));
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(std::filesystem::canonical(chosen[0].GetPath()),
            std::filesystem::canonical(folder.path()));
}

TEST_F(Window, APaletteScreenshotShowsTheRowsTheirTicksAndTheSelection) {
  for (int row : {2, 5})
    QTest::mouseClick(Qt<QCheckBox>(Cell(row, kTestRowCheckBoxWidgetID)), ::Qt::LeftButton);
  QWidget* third = fWindow->WidgetFor(Cell(3, kTestRowTextWidgetID))->parentWidget();
  QTest::mouseClick(third, ::Qt::LeftButton, {}, QPoint(third->width() - 5, 5));
  TempDir folder;
  const auto file = folder.path() / "palette.png";
  std::string error;
  ASSERT_TRUE(fWindow->Screenshot(file, "Test panel", &error)) << error;
  const QImage shot(QString::fromStdString(file.string()));
  ASSERT_FALSE(shot.isNull());
  QWidget* dock = fWindow->Palette(kTestPanelWidgetID);
  auto where = [&](IControlView* view) {
    QWidget* widget = fWindow->WidgetFor(view);
    return QRect(widget->mapTo(dock, QPoint(0, 0)), widget->size());
  };
  for (int row = 1; row <= 6; ++row) {
    const QRect box = where(Cell(row, kTestRowCheckBoxWidgetID));
    const QRect indicator(box.left() + 3, box.top() + 3, 9, 9);
    const bool ticked = row == 2 || row == 5;
    EXPECT_EQ(DarkPixels(shot, indicator) > 4, ticked) << "row " << row;
    EXPECT_GT(DarkPixels(shot, where(Cell(row, kTestRowTextWidgetID))), 10) << "row " << row;
    const QRgb beside = shot.pixel(box.left() - 4, box.center().y());
    EXPECT_EQ(qBlue(beside) > qRed(beside) + 40, row == 3) << "row " << row;
  }
}

TEST_F(Window, DocumentsShowTheirPagesAndTheFrontTabIsTheFrontDocument) {
  std::string error;
  ASSERT_TRUE(fWindow->OpenFile(SAMPLES_DIR "/08_12_05_005-008.lyd", &error)) << error;
  const UIDRef first = fHost->FrontDocument();
  layra::gui::DocumentView* view = fWindow->AddDocument(fHost->NewDocument(3, 600, 800));
  EXPECT_EQ(view->PageCount(), 3);
  QTest::keyClick(view, ::Qt::Key_PageDown);
  EXPECT_EQ(view->CurrentPage(), 1);
  EXPECT_EQ(fWindow->findChild<QLabel*>(QStringLiteral("page-label"))->text().trimmed(),
            "Page 2 of 3");
  ASSERT_TRUE(view->RenderNow());
  const QImage page = view->PageImageShown();
  // Zoomed to fit: one side fills the view but for the margins, neither spills over.
  EXPECT_LE(page.height(), view->height());
  EXPECT_LE(page.width(), view->width());
  EXPECT_TRUE(page.height() == view->height() - 48 || page.width() == view->width() - 48);
  EXPECT_EQ(page.pixel(page.width() / 2, page.height() / 2), 0xffffffffu);

  auto* tabs = fWindow->findChild<layra::gui::DocumentTabs*>();
  QTest::mouseClick(tabs, ::Qt::LeftButton, {}, tabs->TabRect(0).center());
  EXPECT_EQ(fHost->FrontDocument(), first);
  auto* sample = fWindow->FrontView();
  ASSERT_TRUE(sample->RenderNow());
  EXPECT_GT(DarkPixels(sample->PageImageShown(), sample->PageImageShown().rect()), 100);

  TempDir folder;
  ASSERT_TRUE(fWindow->SaveFrontAs(folder.path() / "copy.lyd", &error)) << error;
  // The front document, the sample's four pages, and not the three-page one behind it.
  const std::string copy = folivox::test::ReadWholeFile(folder.path() / "copy.lyd");
  std::size_t pages = 0;
  for (std::size_t at = copy.find("<page "); at != std::string::npos;
       at = copy.find("<page ", at + 1))
    ++pages;
  EXPECT_EQ(pages, 4u);
  EXPECT_EQ(tabs->Title(0).toStdString(), "copy.lyd");
  // Ctrl+Tab goes round the documents; a tab's close box closes it.
  QTest::keyClick(sample, ::Qt::Key_Tab, ::Qt::ControlModifier);
  EXPECT_EQ(fWindow->FrontView(), view);
  QTest::keyClick(view, ::Qt::Key_Tab, ::Qt::ControlModifier);
  EXPECT_EQ(fWindow->FrontView(), sample);
  QTest::mouseClick(tabs, ::Qt::LeftButton, {}, tabs->CloseBox(0).center());
  EXPECT_EQ(tabs->Count(), 1);
  EXPECT_EQ(fWindow->FrontView(), view);
  EXPECT_EQ(fHost->FrontDocument(), view->Document());
  EXPECT_TRUE(view->isVisible());
}

TEST_F(Window, TabsThatDoNotFitShareTheStripAndEachStillBringsItsDocumentToTheFront) {
  fWindow->resize(600, 500);
  std::vector<layra::gui::DocumentView*> views;
  for (int i = 0; i < 12; ++i)
    views.push_back(fWindow->AddDocument(fHost->NewDocument(1, 100, 100)));
  auto* tabs = fWindow->findChild<layra::gui::DocumentTabs*>();
  ASSERT_EQ(tabs->Count(), 12);
  EXPECT_LE(tabs->TabRect(11).right(), tabs->width());
  for (int tab = 0; tab < 12; ++tab) {
    QTest::mouseClick(tabs, ::Qt::LeftButton, {}, tabs->TabRect(tab).center());
    EXPECT_EQ(fHost->FrontDocument(), views[tab]->Document()) << "tab " << tab;
    EXPECT_TRUE(views[tab]->isVisible() && !views[(tab + 1) % 12]->isVisible()) << "tab " << tab;
  }
  // A larger font makes the strip taller and the view starts below it.
  const int before = tabs->TabRect(0).height();
  QFont larger = tabs->font();
  larger.setPixelSize(22);
  tabs->setFont(larger);
  EXPECT_GT(tabs->TabRect(0).height(), before);
  EXPECT_EQ(views[11]->geometry().top(), tabs->TabRect(0).bottom() + 1);
}

TEST_F(Window, EditUndoAndRedoTakeBackAndBringBackAChangeMadeInAPalette) {
  TempDir folder;
  const UIDRef document = fHost->NewDocument(1, 100, 100);
  ASSERT_EQ(fHost->SaveDocumentAs(document, folder.path() / "saved.lyd").error(), "");
  fWindow->AddDocument(document);
  auto* tabs = fWindow->findChild<layra::gui::DocumentTabs*>();
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->Title(0).toStdString(), "saved.lyd");
  QMenuBar* bar = fWindow->menuBar();
  QAction* edit = bar->actions().at(1);
  ASSERT_EQ(edit->text(), "&Edit");
  const auto openEdit = [&] {
    QTest::mouseClick(bar, ::Qt::LeftButton, {}, bar->actionGeometry(edit).center());
    return dynamic_cast<QMenu*>(QApplication::activePopupWidget());
  };
  {
    // With nothing to undo, Undo is drawn faded beside an entry that can be chosen.
    QMenu* menu = openEdit();
    ASSERT_TRUE(menu);
    QAction* undo = menu->actions().at(0);
    QAction* request = menu->actions().at(3);
    EXPECT_FALSE(undo->isEnabled());
    ASSERT_TRUE(request->isEnabled());
    const QImage drawn = menu->grab().toImage();
    const auto darkest = [&](QAction* entry) {
      const QRect area = menu->actionGeometry(entry);
      int gray = 255;
      for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
          gray = std::min(gray, qGray(drawn.pixel(x, y)));
      }
      return gray;
    };
    EXPECT_GT(darkest(undo), darkest(request) + 80);
    menu->close();
  }
  InterfacePtr<ITestCounter> count(
      static_cast<ITestCounter*>(document.Instantiate(IID_ITESTCOUNTER)));
  auto* keep = Qt<QCheckBox>(Find(kTestKeepWidgetID));
  QTest::mouseClick(keep, ::Qt::LeftButton);
  ASSERT_EQ(count->Get(), 1);
  EXPECT_EQ(tabs->Title(0).toStdString(), "saved.lyd *");
  EXPECT_EQ(fWindow->windowTitle().toStdString(), "saved.lyd * \u2014 Layra");
  // Undo by its key, Redo from the Edit menu as a person picks it.
  fWindow->activateWindow();
  QApplication::setActiveWindow(fWindow.get());
  QTest::keyClick(fWindow.get(), ::Qt::Key_Z, ::Qt::ControlModifier);
  EXPECT_EQ(count->Get(), 0);
  EXPECT_FALSE(keep->isChecked());
  // Back as it was saved.
  EXPECT_EQ(tabs->Title(0).toStdString(), "saved.lyd");
  InterfacePtr<IBooleanControlData> state(Find(kTestKeepWidgetID), UseDefaultIID());
  EXPECT_FALSE(state->IsSelected());
  QMenu* menu = openEdit();
  ASSERT_TRUE(menu);
  QAction* redo = menu->actions().at(1);
  ASSERT_EQ(redo->text(), "&Redo");
  EXPECT_TRUE(redo->isEnabled());
  QTest::mouseClick(menu, ::Qt::LeftButton, {}, menu->actionGeometry(redo).center());
  EXPECT_EQ(count->Get(), 1);
  EXPECT_TRUE(keep->isChecked());
  EXPECT_TRUE(state->IsSelected());
  EXPECT_EQ(tabs->Title(0).toStdString(), "saved.lyd *");
}

TEST_F(Window, ClosingAModifiedDocumentAsksWhetherToSaveItFirst) {
  TempDir folder;
  const auto file = folder.path() / "issue.lyd";
  std::filesystem::copy_file(SAMPLES_DIR "/08_12_05_012.lyd", file);
  std::string error;
  ASSERT_TRUE(fWindow->OpenFile(file, &error)) << error;
  QTest::mouseClick(Qt<QCheckBox>(Find(kTestKeepWidgetID)), ::Qt::LeftButton);
  QStringList asked;
  const auto answer = [&asked](QMessageBox::StandardButton button) {
    WhenModal([&asked, button](QWidget* modal) {
      auto* box = dynamic_cast<QMessageBox*>(modal);
      ASSERT_TRUE(box);
      asked = QStringList{box->text()};
      for (QAbstractButton* shown : box->buttons())
        asked.push_back(shown->text());
      QTest::mouseClick(box->button(button), ::Qt::LeftButton);
    });
  };
  answer(QMessageBox::Cancel);
  EXPECT_FALSE(fWindow->CloseFront());
  asked.sort();
  EXPECT_EQ(asked, (QStringList{"Cancel",
                                "Do you want to save the changes you made to "
                                "\u201cissue.lyd\u201d?",
                                "Don't Save", "Save"}));
  // Closing the window asks the same; Cancel keeps both open.
  answer(QMessageBox::Cancel);
  EXPECT_FALSE(fWindow->close());
  EXPECT_TRUE(fWindow->isVisible() && fWindow->FrontView());
  // Save saves as the command line does, with the same signals, and then it closes.
  const auto written = std::filesystem::last_write_time(file);
  answer(QMessageBox::Save);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(fWindow->CloseFront());
  std::fflush(stdout);
  const std::string heard = testing::internal::GetCapturedStdout();
  EXPECT_NE(heard.find("signal 0xe10 for object 1\nsignal 0xe11 for object 1\nsignal 0x503"),
            std::string::npos)
      << heard;
  EXPECT_FALSE(fWindow->FrontView());
  EXPECT_NE(std::filesystem::last_write_time(file), written);
}

TEST_F(Window, TheWindowRepaintsWhileTheHostWorks) {
  const UIDRef document = fHost->NewDocument(1, 100, 100);
  InterfacePtr<IPageList> pages(static_cast<IPageList*>(document.Instantiate(IID_IPAGELIST)));
  const UIDRef page(document.GetDataBase(), pages->GetNthPageUID(0));
  struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      count += event->type() == QEvent::Paint;
      return false;
    }
  } paints;
  fWindow->installEventFilter(&paints);
  int during = 0;
  fWindow->RunBusy([&] {
    EXPECT_TRUE(fWindow->IsBusy());
    for (int i = 0; i < 3; ++i) {
      fWindow->update();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      SnapshotUtils(page, 1, 1, 72, 72, 0, 0, false, false, false, 0, 0, true, false);
    }
    during = paints.count;
  });
  fWindow->removeEventFilter(&paints);
  EXPECT_GE(during, 2);
  EXPECT_FALSE(fWindow->IsBusy());
}

// The sample page of advertisement attributes in the window, with Folivox and the plug-in
// that offers its suite to scripts: a red box at (10, 10)-(100, 100) points and a story
// flowing through the text frames "first" at (10, 110)-(150, 140) and "second" below it.
class Selecting : public testing::Test {
protected:
  void SetUp() override {
    std::filesystem::copy_file(SAMPLES_DIR "/advert.lyd", fHome.path() / "advert.lyd");
    fHost = layra::Host::Create(layra::HostOptions{fHome.configDir() / "layra",
                                                   {FOLIVOX_PLUGIN_DIR, CALLER_PLUGIN_DIR},
                                                   1,
                                                   layra::AlertAnswer::First})
                .value();
    fHost->Start();
    fWindow = std::make_unique<Desktop>(*fHost);
    fWindow->show();
    std::string error;
    ASSERT_TRUE(fWindow->OpenFile(fHome.path() / "advert.lyd", &error)) << error;
    fView = fWindow->FrontView();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fView->RenderNow());
    IDataBase* db = fHost->FrontDocument().GetDataBase();
    InterfacePtr<IPageList> pages(
        static_cast<IPageList*>(fHost->FrontDocument().Instantiate(IID_IPAGELIST)));
    InterfacePtr<IPage> page(
        static_cast<IPage*>(db->Instantiate(pages->GetNthPageUID(0), IID_IPAGE)));
    const std::vector<UID> items = page->GetItems();
    ASSERT_EQ(items.size(), 3u);
    fBox = UIDRef(db, items[0]), fFirst = UIDRef(db, items[1]), fSecond = UIDRef(db, items[2]);
  }
  void TearDown() override {
    fWindow.reset();
    fHost.reset();
  }

  void Click(double x, double y, ::Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(fView, ::Qt::LeftButton, keys, fView->ViewPoint(x, y));
  }
  static std::vector<UID> Selected() {
    std::vector<UID> uids;
    const UIDList items = GetActiveSelection()->GetSelectedItems();
    for (std::int32_t i = 0; i < items.Length(); ++i)
      uids.push_back(items.At(i));
    return uids;
  }
  static std::pair<std::int32_t, std::int32_t> TextRange() {
    InterfacePtr<ITextTarget> text(
        static_cast<ITextTarget*>(CreateObject(kTextSuiteBoss, IID_ITEXTTARGET)));
    InterfacePtr<ITextFocus> focus(text->QueryTextFocus());
    return focus ? std::pair(focus->GetStart(), focus->GetEnd()) : std::pair(-1, -1);
  }
  static std::string Text(const UIDRef& item) {
    InterfacePtr<IAdvertisementAttributes> attributes(
        static_cast<IAdvertisementAttributes*>(item.Instantiate(IID_IADVERTISEMENTATTRIBUTES)));
    return attributes ? attributes->GetAttributeText().GetUTF8String() : "none";
  }
  QAction* EditEntry(const QString& text) {
    for (QAction* menu : fWindow->menuBar()->actions())
      for (QAction* entry : menu->menu() ? menu->menu()->actions() : QList<QAction*>{})
        if (entry->text() == text)
          return entry;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
  }

  TempHome fHome;
  std::unique_ptr<layra::Host> fHost;
  std::unique_ptr<Desktop> fWindow;
  layra::gui::DocumentView* fView = nullptr;
  UIDRef fBox, fFirst, fSecond;
};

TEST_F(Selecting, AClickSelectsTheItemShiftClicksAddAndRemoveAndTheSelectionIsDrawnOnIt) {
  const QImage before = fView->grab().toImage();
  Click(55, 55);
  EXPECT_EQ(Selected(), std::vector<UID>{fBox.GetUID()});
  EXPECT_EQ(GetActiveSelection()->GetKind(), SelectionKind::kLayout);

  // Every pixel the selection changed lies on the box's outline and handles, and it changed
  // some at each corner.
  const QImage after = fView->grab().toImage();
  const QRect box(fView->ViewPoint(10, 10), fView->ViewPoint(100, 100));
  const QRect outline = box.adjusted(-5, -5, 5, 5);
  const QRect inside = box.adjusted(5, 5, -5, -5);
  int changed = 0;
  std::map<std::pair<bool, bool>, int> corners; // changed pixels near each corner
  for (int y = 0; y < after.height(); ++y)
    for (int x = 0; x < after.width(); ++x) {
      if (after.pixel(x, y) == before.pixel(x, y))
        continue;
      ++changed;
      EXPECT_TRUE(outline.contains(x, y) && !inside.contains(x, y)) << x << "," << y;
      const bool left = std::abs(x - box.left()) < 5, right = std::abs(x - box.right()) < 5;
      const bool top = std::abs(y - box.top()) < 5, bottom = std::abs(y - box.bottom()) < 5;
      if ((left || right) && (top || bottom))
        ++corners[{left, top}];
    }
  EXPECT_GT(changed, 4 * box.width());
  EXPECT_EQ(corners.size(), 4u);

  Click(80, 125, ::Qt::ShiftModifier);
  EXPECT_EQ(Selected(), (std::vector<UID>{fBox.GetUID(), fFirst.GetUID()}));
  Click(55, 55, ::Qt::ShiftModifier);
  EXPECT_EQ(Selected(), std::vector<UID>{fFirst.GetUID()});
  Click(200, 50); // the bare page
  EXPECT_EQ(GetActiveSelection()->GetKind(), SelectionKind::kNone);
  EXPECT_EQ(fView->grab().toImage(), before);
}

TEST_F(Selecting, AClickInTextPlacesTheCaretAndADragSelectsOnIntoTheNextFrame) {
  // "One two three ...": the caret before "three" is where the renderer puts that word.
  const std::optional<PMRect> three = layra::TextCaret(fFirst, 8);
  ASSERT_TRUE(three);
  const double middle = (three->top + three->bottom) / 2;
  Click(11, middle);
  EXPECT_EQ(GetActiveSelection()->GetKind(), SelectionKind::kText);
  EXPECT_EQ(TextRange(), std::pair(0, 0));

  QTest::mousePress(fView, ::Qt::LeftButton, {}, fView->ViewPoint(11, middle));
  QTest::mouseMove(fView, fView->ViewPoint(three->left + 1, middle));
  EXPECT_EQ(TextRange(), std::pair(0, 8));
  // Below the first frame the drag runs on in the second, whose text follows on.
  InterfacePtr<IPageItem> second(static_cast<IPageItem*>(fSecond.Instantiate(IID_IPAGEITEM)));
  const std::int32_t secondStart = second->GetTextRange().start;
  ASSERT_GT(secondStart, 8);
  QTest::mouseMove(fView, fView->ViewPoint(11, 152));
  QTest::mouseRelease(fView, ::Qt::LeftButton, {}, fView->ViewPoint(11, 152));
  EXPECT_EQ(TextRange(), std::pair(0, secondStart));
  // Back the other way from an anchor inside the text.
  QTest::mousePress(fView, ::Qt::LeftButton, {}, fView->ViewPoint(three->left + 1, middle));
  QTest::mouseMove(fView, fView->ViewPoint(11, middle));
  QTest::mouseRelease(fView, ::Qt::LeftButton, {}, fView->ViewPoint(11, middle));
  EXPECT_EQ(TextRange(), std::pair(0, 8));
}

TEST_F(Selecting, AnAdvertisementTextGivenToTwoFramesPickedByMouseIsUndoneFromTheEditMenu) {
  Click(80, 125, ::Qt::ShiftModifier);
  Click(80, 200, ::Qt::ShiftModifier);
  ASSERT_EQ(Selected(), (std::vector<UID>{fFirst.GetUID(), fSecond.GetUID()}));
  WhenModal([](QWidget* modal) {
    auto* ask = dynamic_cast<QInputDialog*>(modal);
    ASSERT_TRUE(ask);
    ask->setTextValue("advert-apply \"Sale -20%\"");
    ask->accept();
  });
  EditEntry("Script &Request…")->trigger();
  EXPECT_EQ(Text(fFirst), "Sale -20%");
  EXPECT_EQ(Text(fSecond), "Sale -20%");
  EXPECT_EQ(Text(fBox), "");
  EditEntry("&Undo")->trigger();
  EXPECT_EQ(Text(fFirst), "");
  EXPECT_EQ(Text(fSecond), "");
}

// The real plug-in's preferences dialog: the address typed by keys, then shown again, and the
// question about an earlier copy that closing the dialog leads to.
TEST(PreferencesWindow, ThePasswordIsBulletsInTheRowTheEditorAndTheQuestion) {
  constexpr WidgetID kRowLabel{0x122502}, kRowValue{0x122508}, kEditBox{0x122507};
  TempHome home;
  // The download from the address fails: closing the dialog asks whether to use this copy.
  ASSERT_TRUE(folivox::test::WriteWholeFile(home.dataDir() / "FolivoPref.xml", "<CONFIG/>"));
  const std::unique_ptr<layra::Host> owner =
      layra::Host::Create(
          layra::HostOptions{
              home.configDir() / "layra", {FOLIVOX_PLUGIN_DIR}, 1, layra::AlertAnswer::Default})
          .value();
  layra::Host& host = *owner;
  host.Start();
  Desktop window(host);
  window.show();
  layra::gui::HostDialog* dialog = nullptr;
  auto widget = [&](WidgetID id) {
    InterfacePtr<IPanelControlData> children(dialog->View(), UseDefaultIID());
    return window.WidgetFor(children->FindWidget(id, 9999));
  };
  QLineEdit* edit = nullptr;
  auto openAndSelect = [&] {
    window.RunBusy([&] { EXPECT_TRUE(host.PerformAction(ActionID{0x12250D})); });
    dialog = window.FrontDialog();
    ASSERT_TRUE(dialog);
    QWidget* label = widget(kRowLabel); // of the tree's only row
    ASSERT_TRUE(label);
    QTest::mouseClick(label->parentWidget(), ::Qt::LeftButton, {}, QPoint(2, 5));
    edit = dynamic_cast<QLineEdit*>(widget(kEditBox));
    ASSERT_TRUE(edit && edit->isVisible() && edit->isEnabled());
  };
  auto type = [&](const std::string& text) {
    QTest::keyClick(edit, ::Qt::Key_A, ::Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromStdString(text));
    edit->clearFocus();
    QCoreApplication::processEvents();
  };
  TempDir folder;
  auto shot = [&] {
    std::string error;
    EXPECT_TRUE(window.Screenshot(folder.path() / "dialog.png", "dialog", &error)) << error;
    return QImage(QString::fromStdString((folder.path() / "dialog.png").string()));
  };
  auto where = [&](QWidget* shown) {
    return QRect(shown->mapTo(dialog, QPoint(0, 0)), shown->size()).adjusted(3, 3, -3, -3);
  };
  const std::string address = "http://folivox:s3cret@127.0.0.1:9/FolivoPref.xml";
  const std::string masked =
      "http://folivox:" + std::string(kMaskedUrlPassword) + "@127.0.0.1:9/FolivoPref.xml";

  ASSERT_NO_FATAL_FAILURE(openAndSelect());
  type("http://folivox:s3c");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "before the '@' is typed too";
  EXPECT_EQ(static_cast<QLabel*>(widget(kRowValue))->text().indexOf("s3c"), -1);
  type(address);
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(static_cast<QLabel*>(widget(kRowValue))->text().toStdString(), masked);
  // OK stores the address; the download from it fails, and the question shows it masked.
  layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Interactive);
  QString question;
  QImage questionShot;
  WhenMessageBox([&](QMessageBox* box) {
    question = box->text();
    questionShot = box->grab().toImage();
    questionShot.save(QString::fromStdString((folder.path() / "question.png").string()));
    layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Default);
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "No")
        QTest::mouseClick(button, ::Qt::LeftButton);
  });
  QTest::mouseClick(static_cast<QPushButton*>(widget(kOKButtonWidgetID)), ::Qt::LeftButton);
  layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Default);
  EXPECT_NE(question.indexOf(QString::fromStdString(masked)), -1) << question.toStdString();
  for (const char* secret : {"s3cret", "czNjcmV0"})
    EXPECT_EQ(question.indexOf(secret), -1) << question.toStdString();
  EXPECT_GT(DarkPixels(questionShot, questionShot.rect()), 500) << "the question's text";

  // Shown again: readable, in normal style, with the password as bullets.
  ASSERT_NO_FATAL_FAILURE(openAndSelect());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(edit->text().toStdString(), masked);
  EXPECT_EQ(static_cast<QLabel*>(widget(kRowValue))->text().toStdString(), masked);
  edit->clearFocus();
  const QImage readable = shot();
  ASSERT_EQ(readable.size(), dialog->size());
  EXPECT_GT(DarkPixels(readable, where(widget(kRowLabel))), 50) << "the row's label";
  EXPECT_GT(DarkPixels(readable, where(widget(kRowValue))), 50) << "the row's value";
  const QRect box = where(edit);
  EXPECT_GT(DarkPixels(readable, box), 50) << "the editor's text";

  // Another file typed into the address as shown: the bullets stay, readable.
  QTest::keyClick(edit, ::Qt::Key_End);
  for (std::size_t i = 0; i < std::string("FolivoPref.xml").size(); ++i)
    QTest::keyClick(edit, ::Qt::Key_Backspace);
  QTest::keyClicks(edit, "Other.xml");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
  const std::string other =
      "http://folivox:" + std::string(kMaskedUrlPassword) + "@127.0.0.1:9/Other.xml";
  EXPECT_EQ(static_cast<QLabel*>(widget(kRowValue))->text().toStdString(), other);

  // A password typed anew is bullets: two of one length look the same.
  type("http://folivox:n3wpass@127.0.0.1:9/FolivoPref.xml");
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  const QImage first = shot().copy(box);
  type("http://folivox:qwerty7@127.0.0.1:9/FolivoPref.xml");
  EXPECT_EQ(shot().copy(box), first);
  EXPECT_EQ(static_cast<QLabel*>(widget(kRowValue))->text().indexOf("qwerty7"), -1);
  QTest::mouseClick(static_cast<QPushButton*>(widget(kCancelButtonWidgetID)), ::Qt::LeftButton);
  EXPECT_FALSE(window.FrontDialog());
}

// A server that never answers: the check shows its progress, and Cancel ends the step that
// waits, at once, with a line that says so.
TEST(PreferencesWindow, TestConnectionShowsProgressAndCancelEndsTheWaitingStep) {
  folivox::test::PublishingSetup setup({.stall = true});
  ASSERT_TRUE(setup.Start());
  Desktop window(setup.host());
  window.show();
  auto* progress = window.Progress();
  auto* text = progress->findChild<QLabel*>(QStringLiteral("task-text"));
  auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("task-cancel"));
  ASSERT_TRUE(text && cancel);
  std::string seen;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!progress->isVisible() || !text->text().startsWith("Log in to ") || !cancel->isEnabled())
      return;
    seen = text->text().toStdString();
    QTest::mouseClick(cancel, ::Qt::LeftButton);
  });
  watch.start();
  std::string said;
  window.RunBusy([&] {
    said = CheckText(CheckConnection(setup.http().url("/FolivoPref.xml"), Shown::kOnScreen));
  });
  watch.stop();
  EXPECT_TRUE(seen.starts_with("Log in to ftp://127.0.0.1:")) << seen;
  EXPECT_NE(said.find("FAILED  Log in to ftp://127.0.0.1:"), std::string::npos) << said;
  EXPECT_NE(said.find(": cancelled"), std::string::npos) << said;
}

// Where the screenshots of the sends go: $WINDOW_TEST_SHOTS when set, to be looked at.
std::filesystem::path ShotsFolder(const TempDir& fallback) {
  const char* kept = std::getenv("WINDOW_TEST_SHOTS");
  return kept ? std::filesystem::path(kept) : fallback.path();
}

// "Test connection" checks the address as typed, before OK, and says which step failed; the
// configuration file stays as it was whatever the address answers.
TEST(PreferencesWindow, TestConnectionChecksTheAddressAsTypedAndNamesTheFailingStep) {
  constexpr WidgetID kRowLabel{0x122502}, kEditBox{0x122507}, kTest{0x122532};
  folivox::test::PublishingSetup setup;
  ASSERT_TRUE(setup.Start());
  std::filesystem::create_directories(setup.ftp().root() / "pages");
  const std::string ftp = "ftp://folivox:wrong@127.0.0.1:" + std::to_string(setup.ftp().port());
  setup.http().PutFile("wrong.xml", setup.ConfigurationXml({.grabUrl = ftp + "/pages"}));
  setup.http().PutFile("nofolder.xml", setup.ConfigurationXml({.folder = "/nosuch"}));
  setup.http().PutFile("page.xml", "<html><body>Please log in</body></html>");
  const std::string kept = folivox::test::ReadWholeFile(setup.workingFolder() / "FolivoPref.xml");
  TempDir folder;
  const std::filesystem::path shots = ShotsFolder(folder);
  Desktop window(setup.host());
  window.show();
  window.RunBusy([&] { EXPECT_TRUE(setup.host().PerformAction(ActionID{0x12250D})); });
  layra::gui::HostDialog* dialog = window.FrontDialog();
  ASSERT_TRUE(dialog);
  auto widget = [&](WidgetID id) {
    InterfacePtr<IPanelControlData> children(dialog->View(), UseDefaultIID());
    return window.WidgetFor(children->FindWidget(id, 9999));
  };
  QTest::mouseClick(widget(kRowLabel)->parentWidget(), ::Qt::LeftButton, {}, QPoint(2, 5));
  auto* edit = dynamic_cast<QLineEdit*>(widget(kEditBox));
  ASSERT_TRUE(edit);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "passed  Leave the server (QUIT)"},
      {"wrong.xml", "FAILED  Log in to ftp://127.0.0.1:"},
      {"nofolder.xml", "/nosuch/ does not exist yet; it will be made at the first send"},
      {"missing.xml", "FAILED  Download the configuration from http://127.0.0.1:"},
      {"page.xml", "FAILED  Read the configuration and its GRABURL"}};
  for (const auto& [file, line] : cases) {
    SCOPED_TRACE(file);
    if (!file.empty()) {
      QTest::keyClick(edit, ::Qt::Key_A, ::Qt::ControlModifier);
      QTest::keyClicks(edit, QString::fromStdString(setup.http().url("/" + file)));
      edit->clearFocus();
    }
    layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Interactive);
    QString said;
    WhenMessageBox([&](QMessageBox* box) {
      said = box->text();
      box->grab().save(QString::fromStdString(
          (shots / ("test-connection-" + (file.empty() ? "good" : file) + ".png")).string()));
      layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Default);
      QTest::mouseClick(box->buttons().front(), ::Qt::LeftButton);
    });
    QTest::mouseClick(static_cast<QPushButton*>(widget(kTest)), ::Qt::LeftButton);
    layra::Alerts::Instance().SetPolicy(layra::AlertAnswer::Default);
    EXPECT_NE(said.indexOf(QString::fromStdString(line)), -1) << said.toStdString();
    EXPECT_EQ(said.indexOf("wrong"), said.indexOf("wrong.xml")) << "no password shown";
    EXPECT_EQ(said.indexOf(QString::fromStdString(setup.ftp().password())), -1);
  }
  std::string error;
  EXPECT_TRUE(window.Screenshot(shots / "preferences.png", "dialog", &error)) << error;
  QTest::mouseClick(static_cast<QPushButton*>(widget(kCancelButtonWidgetID)), ::Qt::LeftButton);
  EXPECT_EQ(folivox::test::ReadWholeFile(setup.workingFolder() / "FolivoPref.xml"), kept);
  EXPECT_TRUE(setup.ftp().storedPaths().empty());
}

/** What a palette shows, by the automation service, as a person would read it. */
std::string Dump(const std::string& palette) {
  std::istringstream step("dump \"" + palette + "\"");
  std::ostringstream out;
  EXPECT_EQ(layra::RunSteps(step, "dump", out).error(), "");
  return out.str();
}

std::string Ticks(const std::string& dump) {
  std::string ticks;
  for (std::size_t at = dump.find("checkbox #0x12250f "); at != std::string::npos;
       at = dump.find("checkbox #0x12250f ", at + 1))
    ticks += dump[at + 20] == 'n' ? "1" : "0"; // "on" or "off"
  return ticks;
}

// Four pages of three variants are sixteen files; the server never answers the eighth STOR.
TEST(SendWindow, ProgressAdvancesCancelStopsAStalledSendAndTheResultMarksAndHistoryShow) {
  folivox::test::FtpTestServerOptions ftp;
  ftp.stallStor = 8;
  folivox::test::PublishingSetup setup(ftp);
  ASSERT_TRUE(setup.Start());
  const UIDRef document = setup.OpenDocument("08_12_05_005-008.lyd", 4);
  TempDir folder;
  const std::filesystem::path shots = ShotsFolder(folder);
  auto window = std::make_unique<Desktop>(setup.host());
  window->AddDocument(document);
  window->show();
  auto panels = [] {
    InterfacePtr<IApplication> application(GetExecutionContextSession()->QueryApplication());
    return InterfacePtr<IPanelMgr>(application->QueryPanelManager());
  };
  auto find = [&](WidgetID panel, WidgetID id) {
    InterfacePtr<IPanelControlData> children(panels()->GetPanelFromWidgetID(panel),
                                             UseDefaultIID());
    return window->WidgetFor(children->FindWidget(id, 9999));
  };
  panels()->ShowPanelByWidgetID(WidgetID{0x122500}, true);
  std::istringstream tick("toggle row 2 in #0x12250c");
  std::ostringstream ignored;
  ASSERT_EQ(layra::RunSteps(tick, "tick", ignored).error(), "");
  const std::string ticksBefore = Ticks(Dump("Folivox"));
  ASSERT_EQ(ticksBefore, "0100");

  // The palette's send button, clicked; the dialog is watched while the send runs.
  auto* dialog = window->Progress();
  auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("task-bar"));
  auto* text = dialog->findChild<QLabel*>(QStringLiteral("task-text"));
  auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("task-cancel"));
  ASSERT_TRUE(bar && text && cancel);
  std::vector<int> values;
  std::vector<std::string> texts;
  // Every value the bar takes, also between two turns of the event loop, which come seldom
  // while the files are small and the server quick.
  QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) { values.push_back(value); });
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!dialog->isVisible())
      return;
    texts.push_back(text->text().toStdString());
    // Twelve renders, four manifests and seven files done, and the eighth asked for: the server
    // never answers it. Cancelled sooner, the stall would wait for the re-send below.
    if (bar->value() < 12 + 4 + 7 || !cancel->isEnabled() || setup.ftp().storedPaths().size() < 8)
      return;
    dialog->grab().save(QString::fromStdString((shots / "progress.png").string()));
    QTest::mouseClick(cancel, ::Qt::LeftButton);
  });
  watch.start();
  QTest::mouseClick(find(WidgetID{0x122500}, WidgetID{0x122527}), ::Qt::LeftButton);
  watch.stop();
  EXPECT_FALSE(dialog->isVisible());
  const auto resultShown = [&window] {
    return window->findChild<QLabel*>(QStringLiteral("task-result"))->text().toStdString();
  };
  EXPECT_EQ(resultShown(), "Send cancelled: 7 of 16 files sent");
  // A hint the pointer brings up goes beside it; the result stays.
  QStatusTipEvent hint(QStringLiteral("a hint"));
  QCoreApplication::sendEvent(window.get(), &hint);
  EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), "a hint");
  EXPECT_EQ(resultShown(), "Send cancelled: 7 of 16 files sent");
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(texts.back().starts_with("Uploading file 8 of 16: 08_12_05..007_")) << texts.back();
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_GT(values.back(), values.front()) << "the bar moved";
  for (const std::string& said : texts)
    EXPECT_EQ(said.find(setup.ftp().password()), std::string::npos) << said;
  // Nothing changed on the client: no alert, the ticks, the document, the unsent files.
  EXPECT_TRUE(layra::Alerts::Instance().Log().empty());
  EXPECT_EQ(Ticks(Dump("Folivox")), ticksBefore);
  EXPECT_FALSE(document.GetDataBase()->IsModified());
  EXPECT_EQ(setup.LeftInWorkingFolder().size(), 9u);
  window->grab().save(QString::fromStdString((shots / "cancelled.png").string()));
  {
    // Esc in the dialog cancels as the button does.
    TaskProgress task(PMString("Esc", PMString::kDontTranslateDuringCall), 2);
    EXPECT_FALSE(task.WasCancelled());
    QTest::keyClick(dialog, ::Qt::Key_Escape);
    EXPECT_TRUE(task.WasCancelled());
  }

  // The files the cancel left are pending: their pages are marked, the history says so, and
  // the history palette's button re-sends them.
  panels()->ShowPanelByWidgetID(WidgetID{0x122529}, true);
  QCoreApplication::processEvents();
  const std::string pending = Dump("Folivox");
  EXPECT_NE(pending.find("text #0x122528 \"\u26A0\" tip \"Not all sent: 4 files of this page"),
            std::string::npos)
      << pending;
  EXPECT_NE(Dump("Send history").find("cancelled (9 files pending)  08_12_05_005-008.lyd"),
            std::string::npos);
  std::string shotError;
  EXPECT_TRUE(window->Screenshot(shots / "pending-history.png", "Send history", &shotError))
      << shotError;
  EXPECT_TRUE(window->Screenshot(shots / "pending-marks.png", "Folivox", &shotError)) << shotError;
  QTest::mouseClick(find(WidgetID{0x122529}, WidgetID{0x122531}), ::Qt::LeftButton);
  EXPECT_TRUE(resultShown().starts_with(
      "Re-sent 9 of 9 unsent files of 08_12_05_005-008.lyd, pages 5\u20138: "))
      << resultShown();
  EXPECT_TRUE(setup.LeftInWorkingFolder().empty());
  EXPECT_NE(Dump("Send history").find("cancelled (unsent files re-sent)"), std::string::npos);
  EXPECT_EQ(Dump("Folivox").find("\u26A0"), std::string::npos);
  EXPECT_TRUE(window->Screenshot(shots / "resent-history.png", "Send history", &shotError))
      << shotError;
  EXPECT_TRUE(window->Screenshot(shots / "resent-marks.png", "Folivox", &shotError)) << shotError;

  // Sent again, to its end: the result line, and every row's mark.
  QTest::mouseClick(find(WidgetID{0x122500}, WidgetID{0x122527}), ::Qt::LeftButton);
  const std::string result = resultShown();
  EXPECT_TRUE(result.starts_with("Sent pages 5\u20138: 16 files, ")) << result;
  EXPECT_NE(result.find(" to ftp://folivox@127.0.0.1:"), std::string::npos) << result;
  EXPECT_EQ(result.find(setup.ftp().password()), std::string::npos);
  window->grab().save(QString::fromStdString((shots / "sent.png").string()));

  // The history palette, listed in the Window menu: newest first, the files of a row clicked.
  const auto entries = window->findChildren<QAction*>();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                          [](QAction* entry) { return entry->text() == "Send history"; }));
  panels()->ShowPanelByWidgetID(WidgetID{0x122529}, true);
  QCoreApplication::processEvents();
  const std::string history = Dump("Send history");
  const auto sent = history.find("\u2714");
  const auto cancelled = history.find("\u2298");
  EXPECT_TRUE(sent != std::string::npos && cancelled != std::string::npos && sent < cancelled)
      << history;
  EXPECT_EQ(history.find(setup.ftp().password()), std::string::npos);
  std::istringstream select("select rows 3 in #0x12252a");
  ASSERT_EQ(layra::RunSteps(select, "select", ignored).error(), "");
  const std::string files = Dump("Send history");
  EXPECT_NE(files.find("\"sent  page 5  08_12_05..005_"), std::string::npos) << files;
  EXPECT_NE(files.find("tree #0x12252b rows 16"), std::string::npos) << files;
  EXPECT_TRUE(window->Screenshot(shots / "history.png", "Send history", &shotError)) << shotError;

  // After a restart the marks come from the history.
  window.reset();
  setup.Restart();
  window = std::make_unique<Desktop>(setup.host());
  window->AddDocument(
      setup.host().OpenDocument(setup.home().path() / "08_12_05_005-008.lyd").value_or(UIDRef()));
  window->show();
  panels()->ShowPanelByWidgetID(WidgetID{0x122500}, true);
  QCoreApplication::processEvents();
  const std::string marks = Dump("Folivox");
  EXPECT_NE(marks.find("text #0x122528 \"\u2714\" tip \"Last sent "), std::string::npos) << marks;
  EXPECT_TRUE(window->Screenshot(shots / "marks.png", "Folivox", &shotError)) << shotError;
}

// The ticks a person sets stay as clicked, on screen and in the store, whatever happens
// around them: sends finished and cancelled, the history palette opened and closed, the
// buttons and menu entries on the selected rows or on all, scrolling, the palette hidden and
// shown, restarts on the same home; in Polish, whose longer titles lay the palettes out
// otherwise. Random steps from a seed ($TICKS_SEED chooses another); each step is checked.
class Ticks : public testing::Test {
protected:
  static constexpr int kPages = 8;
  static constexpr int kPolish = 16;
  static constexpr WidgetID kPanel{0x122500}, kList{0x12250C}, kBox{0x12250F}, kNumber{0x12250E},
      kHistory{0x122529};

  void SetUp() override {
    ASSERT_TRUE(fSetup.Start());
    const UIDRef document = fSetup.OpenDocument(kName, kPages);
    ASSERT_TRUE(document.GetDataBase());
    Open(document);
  }
  void TearDown() override { fWindow.reset(); }

  void Open(const UIDRef& document) {
    fWindow = std::make_unique<Desktop>(fSetup.host());
    fWindow->AddDocument(document);
    fWindow->resize(900, 480); // the rows do not all fit: some are scrolled off
    fWindow->show();
    layra::gui::PanelManager()->ShowPanelByWidgetID(kPanel, true);
    Settle();
    fSelected.clear();
  }
  void Restart() {
    fWindow.reset();
    fSetup.Restart();
    Open(fSetup.host().OpenDocument(fSetup.home().path() / kName).value_or(UIDRef()));
  }
  static void Settle() {
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }
  static IControlView* Find(IControlView* inside, WidgetID id) {
    InterfacePtr<IPanelControlData> children(inside, UseDefaultIID());
    return children ? children->FindWidget(id, 9999) : nullptr;
  }
  static IControlView* List() {
    return Find(layra::gui::PanelManager()->GetPanelFromWidgetID(kPanel), kList);
  }
  /** The host's rows on screen, by page position. */
  static std::map<int, IControlView*> Rows() {
    std::map<int, IControlView*> rows;
    InterfacePtr<IPanelControlData> children(List(), UseDefaultIID());
    for (std::int32_t i = 0; children && i < children->Length(); ++i) {
      InterfacePtr<ITreeNodeIDData> node(children->GetWidget(i), UseDefaultIID());
      TreeNodePtr<IntNodeID> position(node ? node->Get() : kInvalidNodeID);
      if (position)
        rows[position->Get()] = children->GetWidget(i);
    }
    return rows;
  }
  QCheckBox* Box(IControlView* row) {
    return dynamic_cast<QCheckBox*>(fWindow->WidgetFor(Find(row, kBox)));
  }
  QWidget* Shown(WidgetID panel, WidgetID id) {
    return fWindow->WidgetFor(Find(layra::gui::PanelManager()->GetPanelFromWidgetID(panel), id));
  }
  std::optional<std::string> Stored(int page) {
    InterfacePtr<ICommonPreferenceData> store(static_cast<ICommonPreferenceData*>(
        fSetup.host().Workspace().Instantiate(IID_ICOMMONPREFERENCEDATA)));
    const std::string key =
        "FolivoxPageStatus_" + std::string(kName) + "_" + std::to_string(page) + "_status";
    std::unique_ptr<PMString> value = store->GetValue(PMString(key));
    return value ? std::optional(value->GetUTF8String()) : std::nullopt;
  }

  /** The flags as clicked against the store, the host's rows and what the window shows. */
  void Check() {
    Settle();
    for (int page = 0; page < kPages; ++page)
      EXPECT_EQ(Stored(page).value_or("false"), fReady[page] ? "true" : "false") << "page " << page;
    const std::map<int, IControlView*> rows = Rows();
    ASSERT_FALSE(rows.empty());
    QWidget* tree = fWindow->WidgetFor(List());
    ASSERT_TRUE(tree);
    for (const auto& [position, row] : rows) {
      QCheckBox* box = Box(row);
      ASSERT_TRUE(box) << "row " << position;
      InterfacePtr<IBooleanControlData> state(Find(row, kBox), UseDefaultIID());
      EXPECT_EQ(state->IsSelected(), fReady[position]) << "row " << position;
      EXPECT_TRUE(box->isVisibleTo(tree)) << "row " << position;
      EXPECT_EQ(box->isChecked(), fReady[position]) << "row " << position;
      auto* number = dynamic_cast<QLabel*>(fWindow->WidgetFor(Find(row, kNumber)));
      ASSERT_TRUE(number);
      EXPECT_EQ(number->text().toStdString(), std::to_string(5 + position));
    }
    // No check box shows in the list but those of its rows.
    int boxes = 0;
    for (QCheckBox* box : tree->findChildren<QCheckBox*>())
      boxes += box->isVisibleTo(tree);
    EXPECT_EQ(boxes, static_cast<int>(rows.size()));
  }

  /** A status change, as the buttons and the menu make it: on the selected rows, or all. */
  void Change(int change) {
    for (int page = 0; page < kPages; ++page) {
      if (!fSelected.empty() && !fSelected.count(page))
        continue;
      fReady[page] = change == 0 ? !fReady[page] : change == 1;
    }
  }
  /** A send from the palette's button or the menu, cancelled once its dialog has been seen
   *  `cancelAfter` times (0: never). */
  void Send(const std::function<void()>& start, int cancelAfter) {
    auto* progress = fWindow->Progress();
    auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("task-cancel"));
    int seen = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (cancelAfter > 0 && progress->isVisible() && cancel->isEnabled() && ++seen == cancelAfter)
        QTest::mouseClick(cancel, ::Qt::LeftButton);
    });
    watch.start();
    start();
    watch.stop();
  }

  static constexpr const char* kName = "08_12_05_005-012.lyd";
  folivox::test::PublishingSetup fSetup{{}, kPolish};
  std::unique_ptr<Desktop> fWindow;
  std::vector<bool> fReady = std::vector<bool>(kPages, false);
  std::set<int> fSelected;
};

TEST_F(Ticks, StayAsClickedThroughSendsPalettesSelectionsAndRestarts) {
  const char* chosen = std::getenv("TICKS_SEED");
  const unsigned seed = chosen ? static_cast<unsigned>(std::strtoul(chosen, nullptr, 10)) : 35;
  std::mt19937 random(seed);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::string steps;
  for (int step = 0; step < 120 && !HasFailure(); ++step) {
    const std::map<int, IControlView*> rows = Rows();
    auto row = rows.begin();
    std::advance(row, pick(static_cast<int>(rows.size())));
    std::string did;
    switch (pick(10)) {
    case 0:
    case 1:
      did = "tick " + std::to_string(row->first);
      QTest::mouseClick(Box(row->second), ::Qt::LeftButton);
      fReady[row->first] = !fReady[row->first];
      break;
    case 2: {
      // Clicked beside its box a row is selected; with Ctrl it is added or taken off.
      const bool add = pick(2) == 1;
      did = std::string(add ? "ctrl-" : "") + "select " + std::to_string(row->first);
      QWidget* shown = Box(row->second)->parentWidget();
      QTest::mouseClick(shown, ::Qt::LeftButton, add ? ::Qt::ControlModifier : ::Qt::NoModifier,
                        QPoint(shown->width() - 4, shown->height() / 2));
      if (!add)
        fSelected.clear();
      if (add && fSelected.count(row->first))
        fSelected.erase(row->first);
      else
        fSelected.insert(row->first);
      break;
    }
    case 3: {
      constexpr WidgetID kButtons[] = {WidgetID{0x122510}, WidgetID{0x122525}, WidgetID{0x122526}};
      const int change = pick(3);
      did = "button " + std::to_string(change);
      QTest::mouseClick(Shown(kPanel, kButtons[change]), ::Qt::LeftButton);
      Change(change);
      break;
    }
    case 4: {
      constexpr ActionID kEntries[] = {ActionID{0x12250A}, ActionID{0x12250B}, ActionID{0x12250C}};
      const int change = pick(3);
      did = "menu " + std::to_string(change);
      fWindow->RunBusy([&] { EXPECT_TRUE(fSetup.host().PerformAction(kEntries[change])); });
      Change(change);
      break;
    }
    case 5: {
      const int cancelAfter = pick(4);
      did = "send, cancel after " + std::to_string(cancelAfter);
      Send([&] { QTest::mouseClick(Shown(kPanel, WidgetID{0x122527}), ::Qt::LeftButton); },
           cancelAfter);
      break;
    }
    case 6: {
      const int cancelAfter = pick(4);
      did = "ready and send, cancel after " + std::to_string(cancelAfter);
      Send(
          [&] {
            fWindow->RunBusy([&] { EXPECT_TRUE(fSetup.host().PerformAction(ActionID{0x122510})); });
          },
          cancelAfter);
      Change(1);
      break;
    }
    case 7: {
      const WidgetID palette = pick(3) == 0 ? kPanel : kHistory;
      const bool show =
          !layra::gui::PanelManager()->IsPanelWithWidgetIDShown(palette) || palette == kPanel;
      did = std::string(show ? "show " : "hide ") + (palette == kPanel ? "panel" : "history");
      if (palette == kPanel)
        layra::gui::PanelManager()->HidePanelByWidgetID(kPanel);
      else if (!show)
        layra::gui::PanelManager()->HidePanelByWidgetID(kHistory);
      if (show)
        layra::gui::PanelManager()->ShowPanelByWidgetID(palette, true);
      break;
    }
    case 8: {
      auto* bar = fWindow->WidgetFor(List())->findChild<QScrollBar*>();
      const int to = pick(bar->maximum() + 1);
      did = "scroll to " + std::to_string(to);
      bar->setValue(to);
      break;
    }
    default:
      did = "restart";
      Restart();
      break;
    }
    steps += std::to_string(step) + ": " + did + "\n";
    SCOPED_TRACE("seed " + std::to_string(seed) + ", steps:\n" + steps);
    Check();
  }
  TempDir folder;
  std::string error;
  EXPECT_TRUE(fWindow->Screenshot(ShotsFolder(folder) / "ticks.png", "Folivox", &error)) << error;
}

TEST(WindowProgram, LayraGuiWritesScreenshotsOfTheWindowAPaletteAndTheDialogInFront) {
  TempHome home;
  TempDir folder;
  std::ofstream(folder.path() / "steps") << "show \"Test panel\"\naction 0x900004\n";
  const std::string command =
      std::string(LAYRA_PROGRAM) + " --gui --plugins " TEST_PLUGIN_DIR + " --home " +
      (folder.path() / "home").string() + " --steps " + (folder.path() / "steps").string() +
      " --screenshot " + (folder.path() / "window.png").string() +
      " --screenshot 'Test panel=" + (folder.path() / "palette.png").string() +
      "' --screenshot dialog=" + (folder.path() / "dialog.png").string() +
      " " SAMPLES_DIR "/08_12_05_012.lyd </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const QImage window(QString::fromStdString((folder.path() / "window.png").string()));
  const QImage palette(QString::fromStdString((folder.path() / "palette.png").string()));
  const QImage dialog(QString::fromStdString((folder.path() / "dialog.png").string()));
  ASSERT_FALSE(window.isNull() || palette.isNull() || dialog.isNull());
  EXPECT_GT(window.width(), palette.width());
  EXPECT_NE(dialog.size(), window.size());
  EXPECT_GE(palette.width(), 220); // the palette's own width at least
  // Without the window there is nothing to take a picture of.
  EXPECT_NE(
      std::system(
          (std::string(LAYRA_PROGRAM) + " --screenshot x.png </dev/null 2>/dev/null").c_str()),
      0);
}

} // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  layra::gui::ApplyLook(application);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
