// The link hover window as the presenter draws it: every text, measured in the font on screen,
// ends inside the window and on one line, whatever the names and numbers, on Qt's offscreen
// platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "experiment/experiment.h"
#include "model/model.h"
#include "qt_shell_test.h"
#include "shell/link_maps.h"
#include "shell/link_window.h"
#include "shell/mouse.h"

namespace vorn {
namespace {

class QtLinkHoverTest : public QtShellTest {
 protected:
  void SetUp() override {
    QtShellTest::SetUp();
    map_ = OpenLinkMap(true, "OutputSet", "InputSet 0", app_->MainWindow()->HWindow);
    ASSERT_NE(map_, nullptr);
    client_ = static_cast<QWidget*>(presenter_->ClientWidgetOf(*map_));
    ASSERT_NE(client_, nullptr);
  }

  // Drags over cell q of the map with the left button held.
  void Drag(int q) {
    const QPointF at(5 + (q % 10) * 24 + 12, 5 + (q / 10) * 24 + 12);
    QMouseEvent event(QEvent::MouseMove, at, client_->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(client_, &event);
  }

  LinkMapWindow* map_ = nullptr;
  QWidget* client_ = nullptr;
};

TEST_F(QtLinkHoverTest, EveryTextShowsWholeOnOneLine) {
  const struct {
    const char* SetName;
    int16_t Index;
    float Weight;
  } cases[] = {
      {"OutputSet", 44, 0.5f},
      {"OutputSet", 99, -0.125f},
      {"WWWWWWWWWWWWWWWWWWWW", 32767, 1.0f},
      {"MMMMMMMMMMmmmmmmmmmmwwwwwwwwww", -32768, 1.0f},
      {"Set_with_%@&#*~=<>{}", 7, 1.0f},
      {"OutputSet", 44, -3.0e38f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.SetName);
    OutputSet->Name = c.SetName;
    SetMember(OutputSet, 44)->Index = c.Index;
    GetLink(SetMember(InputSet, 0), SetMember(OutputSet, 44))->Weight = c.Weight;
    HideHover();
    Drag(44);
    ASSERT_NE(ToTStatic, nullptr);
    ASSERT_EQ(ToTStatic->Text(), std::string(c.SetName) + " " + std::to_string(c.Index));
    for (const TStatic* field : {WeightTStatic, LinkFree1TStatic, LinkFree2TStatic,
                                 LinkFree3TStatic, FromTStatic, ToTStatic}) {
      const auto* label = static_cast<QLabel*>(WidgetOf(field));
      ASSERT_NE(label, nullptr);
      ASSERT_TRUE(label->isVisible());
      const int text_width = QFontMetrics(label->font()).horizontalAdvance(label->text());
      // Ends inside the window's client area, and inside its own field, so it does not wrap.
      EXPECT_LE(label->x() + text_width, label->parentWidget()->width()) << field->Text();
      EXPECT_LE(text_width, label->width()) << field->Text();
    }
  }
}

}  // namespace
}  // namespace vorn
