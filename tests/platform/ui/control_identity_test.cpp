/*
 * Follows controls through their reference-counted side: stored in a Variant as a plain object,
 * asked for an interface with QueryAs, and counted with AddRef and Release. A query for the wrong
 * kind gives an empty Ref instead of an error. The last test stands apart and checks when a button
 * press raises Click.
 */
#include <gtest/gtest.h>

#include "platform/basic/variant.h"
#include "platform/ui/command_button.h"
#include "platform/ui/form.h"
#include "platform/ui/list_box.h"
#include "platform/ui/tree_view.h"

namespace kq::ui {
namespace {

// Host components receive controls inside a Variant and find their kind by asking for it.
TEST(ControlIdentity, AControlTravelsInAVariantAndIsRecoveredByItsInterface) {
  Ref<TreeView> tree = TreeView::Create();
  tree->SetName("tvwGroup");
  Variant argument(tree);
  ASSERT_TRUE(argument.IsObject());

  Ref<TreeView> recovered = QueryAs<TreeView>(argument.ToObject());
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered.get(), tree.get());
  // The node is added through the recovered reference and counted through the original one, which
  // shows that both reach the same tree.
  recovered->AddNode(std::nullopt, Relationship::Last, "Root", "全公司");
  EXPECT_EQ(tree->Count(), 1);

  EXPECT_FALSE(QueryAs<ListBox>(argument.ToObject())) << "a tree view is no list box";
  // A tree view answers to the common Control interface too, so a receiver can read name and kind
  // before it knows the concrete type.
  Ref<Control> as_control = QueryAs<Control>(argument.ToObject());
  ASSERT_TRUE(as_control);
  EXPECT_EQ(as_control->Name(), "tvwGroup");
  EXPECT_EQ(as_control->kind(), ControlKind::TreeView);
}

TEST(ControlIdentity, EveryKindAnswersItsOwnInterfaceOnly) {
  Ref<ListBox> list = ListBox::Create();
  Ref<Form> form = Form::Create();
  Ref<CommandButton> button = CommandButton::Create();
  EXPECT_TRUE(QueryAs<ListBox>(Ref<IUnknown>(list)));
  EXPECT_TRUE(QueryAs<Form>(Ref<IUnknown>(form)));
  EXPECT_FALSE(QueryAs<Form>(Ref<IUnknown>(list)));
  EXPECT_FALSE(QueryAs<TreeView>(Ref<IUnknown>(button)));
  EXPECT_NE(ListBox::Iid(), TreeView::Iid());
  EXPECT_NE(Form::Iid(), Control::Iid());
  // QueryInterface hands back a raw pointer that already carries a reference, so it has to be
  // given back by hand below.
  IUnknown* unknown = list->QueryInterface(IID_IUnknown);
  ASSERT_EQ(unknown, list.get());
  unknown->Release();
}

TEST(ControlIdentity, ReferencesKeepAControlAliveAfterItsFormIsGone) {
  Ref<ListBox> list = ListBox::Create();
  list->SetName("lstEmpInfo");
  {
    Ref<Form> form = Form::Create();
    form->AddControl(list);
    EXPECT_EQ(list->Parent(), form.get());
  }
  // The form's last reference went with the block. It must clear the list's parent on its way out,
  // or Parent would point at a destroyed form.
  EXPECT_EQ(list->Parent(), nullptr);
  list->AddItem("0001     张三");
  EXPECT_EQ(list->ListCount(), 1);
  // Counting: one for `list`, one taken and given back.
  EXPECT_EQ(list->AddRef(), 2u);
  // A reference still held for the destroyed form would make these counts 3 and 2.
  EXPECT_EQ(list->Release(), 1u);
}

TEST(CommandButton, PressRaisesClickOnlyWhenEnabledAndVisible) {
  Ref<CommandButton> button = CommandButton::Create();
  int clicks = 0;
  button->Click.Connect([&] { ++clicks; });
  EXPECT_TRUE(button->Press());
  button->SetEnabled(false);
  EXPECT_FALSE(button->Press());
  // Enabled is restored first, so that hiding alone is what refuses the next press.
  button->SetEnabled(true);
  button->SetVisible(false);
  EXPECT_FALSE(button->Press());
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kq::ui
