#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "app/ValueConvert.h"
#include "engine/Action.h"
#include "engine/ActionInterval.h"
#include "framework/NodeExt.h"

namespace {

using engine::Node;

struct Loader : FrameworkTest {};

TEST_F(Loader, BuildsTreeWithPropertiesChildrenActionsEventsParams) {
  xmlLoader::macros::set("listname", "hide");
  xmlLoader::macros::set("macro", "expanded");
  auto root = xmlLoader::load_node("ini/layout_basic.xml");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->getName(), "root");
  EXPECT_EQ(root->getPosition(), Point(10, 20));
  EXPECT_FLOAT_EQ(root->getScaleX(), 2);
  EXPECT_FLOAT_EQ(root->getScaleY(), 3);
  EXPECT_FLOAT_EQ(root->getRotation(), 45);
  EXPECT_EQ(root->getContentSize(), Size(100, 50));
  EXPECT_FALSE(root->isVisible());
  EXPECT_EQ(root->getLocalZOrder(), 3);
  EXPECT_EQ(root->getAnchorPoint(), Point(0.5f, 0.5f));
  EXPECT_EQ(root->getTag(), 7);
  EXPECT_EQ(root->getOpacity(), 128);
  EXPECT_EQ(root->getColor(), ColorRGB(255, 0, 0));

  // "other" is not a "node" element, "NODE" is no type; the second "a" re-applies to the first.
  ASSERT_EQ(root->getChildrenCount(), 3u);
  Node* a = root->getChildByName("a");
  ASSERT_TRUE(a);
  EXPECT_FLOAT_EQ(a->getPositionX(), 77);
  EXPECT_EQ(root->getChildren()[0]->getName(), "b");  // z -1 first
  EXPECT_TRUE(getNodeByPath(root, "b/deep"));

  auto* ext = dynamic_cast<NodeExt*>(root.ptr());
  ASSERT_TRUE(ext);
  EXPECT_TRUE(ext->getAction("fade"));
  EXPECT_TRUE(ext->getAction("spin"));
  EXPECT_FALSE(ext->getAction("missing"));
  ASSERT_TRUE(ext->hasEvent("show"));
  EXPECT_EQ(ext->events().at("show").size(), 3u);  // two lists named "show" form one
  EXPECT_TRUE(ext->hasEvent("hide"));              // list names are macro-expanded
  EXPECT_EQ(ext->getParamCollection().get("alpha"), "1");
  EXPECT_EQ(ext->getParamCollection().get("beta"), "expanded");

  EXPECT_TRUE(log_once_was_logged("xml node will not reading. path=[root/strange]"));
  EXPECT_EQ(xmlLoader::directoryDepth(), 0u);
}

// A child built from a template used to get the template applied a second time, which
// created its unnamed template children twice.
TEST_F(Loader, TemplateOfChildAppliedOnce) {
  auto root = xmlLoader::load_node("ini/layout_basic.xml");
  ASSERT_TRUE(root);
  Node* panel = root->getChildByName("fromtemplate");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->getChildrenCount(), 2u);  // "title" and one unnamed node
  EXPECT_FLOAT_EQ(panel->getPositionX(), 5);  // the template's own attributes still apply

  // The root of a layout built from a template too.
  auto direct = build(R"(<n template="ini/tpl_panel.xml" y="9"/>)");
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->getChildrenCount(), 2u);
  EXPECT_FLOAT_EQ(direct->getPositionY(), 9);
  EXPECT_EQ(direct->getName(), "panel");
}

TEST_F(Loader, ScaleNeedsBothComponents) {
  auto n = build(R"(<n type="node" scale="2"/>)");
  EXPECT_FLOAT_EQ(n->getScaleX(), 0);
  EXPECT_FLOAT_EQ(n->getScaleY(), 0);
}

TEST_F(Loader, PathAndNameReuseExistingNodes) {
  auto root = build(R"(<r type="node"><children>
      <node type="node" name="box"><children><node type="node" name="inner"/></children></node>
      <node path="box/inner" x="3"/>
      <node name="box" y="4"/>
    </children></r>)");
  ASSERT_EQ(root->getChildrenCount(), 1u);
  EXPECT_FLOAT_EQ(getNodeByPath(root, "box/inner")->getPositionX(), 3);
  EXPECT_FLOAT_EQ(root->getChildByName("box")->getPositionY(), 4);
}

TEST_F(Loader, MissingFileBuildsNothingAndTemporaryMacrosAreErased) {
  EXPECT_FALSE(xmlLoader::load_node("ini/nope.xml"));
  EXPECT_FALSE(xmlLoader::load_node("ini/layout_basic.xml", {{"listname", "tmp"}})->getName().empty());
  EXPECT_FALSE(xmlLoader::macros::isExist("listname"));
}

TEST_F(Loader, UnknownPropertyIsLoggedAndOfferedToTheNode) {
  struct Own : NodeExt_ {
    std::string got;
    bool setProperty(const std::string& name, const std::string& value) override {
      if (name != "mine") return false;
      got = value;
      return true;
    }
  };
  auto own = make_intrusive<Own>();
  own->init();
  xmlLoader::macros::set("v", "42");
  pugi::xml_document d;
  d.load_string(R"(<x mine="##v##" alsounknown="1"/>)");
  xmlLoader::load(own, d.first_child());
  EXPECT_EQ(own->got, "42");
  EXPECT_EQ(xmlLoader::strToPropertyType("alsounknown"), 0);
  EXPECT_EQ(xmlLoader::strToPropertyType("pos"), xmlLoader::kPos);
  EXPECT_TRUE(log_once_was_logged("property with name[0] not dispathed node by name[]"));
  xmlLoader::bookProperty("pos", 999);  // an existing name keeps its id
  EXPECT_EQ(xmlLoader::strToPropertyType("pos"), xmlLoader::kPos);
  // A name met before its owner booked it gets the booked id all the same.
  xmlLoader::bookProperty("alsounknown", 998);
  EXPECT_EQ(xmlLoader::strToPropertyType("alsounknown"), 998);
}

TEST_F(Loader, ParamCollectionFileShapesMix) {
  ParamCollection pc;
  pugi::xml_document d;
  d.load_string(R"(<p><a>1</a><x name="b" value="2"/><c value="3"/><d name="e">4</d></p>)");
  xmlLoader::load_paramcollection(pc, d.first_child());
  EXPECT_EQ(pc.get("a"), "1");
  EXPECT_EQ(pc.get("b"), "2");
  EXPECT_EQ(pc.get("c"), "3");
  EXPECT_EQ(pc.get("e"), "4");
}

}  // namespace
