// The dialog model through the Qt view on the offscreen platform: the
// same cases as the scripted view, played through the widgets.
#include "platform/qt/qt_view.hpp"

#include <gtest/gtest.h>

#include "platform/kit/headless.hpp"
#include "platform/kit/testing/kit_cases.hpp"

namespace {

namespace cases = kit::cases;

void Start_Qt(std::vector<kit::scripted::Act> script) { kit::qt::Start(std::move(script)); }

class Qt_View_Test : public ::testing::Test {
 protected:
  void SetUp() override { kit::headless::Reset(); }
  void TearDown() override {
    kit::qt::Stop();
    kit::Use_Resources(nullptr);
    kit::headless::Reset();
  }
};

TEST_F(Qt_View_Test, GridCellsReadBack) { cases::Grid_Cells_Read_Back(Start_Qt); }
TEST_F(Qt_View_Test, FieldsInOrderAndStates) { cases::Fields_In_Order_And_States(Start_Qt); }
TEST_F(Qt_View_Test, PageLoopReturnsToDialogLoop) { cases::Page_Loop_Returns_To_Dialog_Loop(Start_Qt); }
TEST_F(Qt_View_Test, ModalDialogEndsWithItsButton) { cases::Modal_Dialog_Ends_With_Its_Button(Start_Qt); }

}  // namespace
