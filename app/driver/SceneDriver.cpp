/*
 * Finds nodes by walking the scene graph and plays them by sending made-up touches into the
 * director's dispatcher, stepping the main loop by hand between the phases. A search by text
 * flattens the tree into drawing order and reads it from the end, while a search by tag goes down
 * from the root step by step. A node found either way can go to tapNode, which turns it into a
 * world point and hands it to tap. No state is kept here between calls, but everything acts on the
 * shared director, so each tap or drag also moves the whole game forward by its frames.
 */
#include "app/driver/SceneDriver.h"

#include <cxxabi.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/scene/EditBox.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace SceneDriver {

namespace {

// Every phase carries this one id, so the began, moved and ended touches of a gesture belong to
// the same finger.
constexpr int kTouchId = 0;

void runFrame() {
    engine::Director::getInstance()->mainLoop(engine::Director::kFrameSeconds);
}

void sendTouch(engine::EventTouch::EventCode phase, const engine::Vec2& world) {
    engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(phase, kTouchId, world);
}

// Children with a negative z-order come before their parent and the rest after it: z-orders -1, 0
// and 2 give child -1, the node, child 0, child 2. The sort has to come first, because the first
// loop stops at the first child that is not negative.
void collect(engine::Node* node, std::vector<engine::Node*>& out) {
    node->sortAllChildren();
    auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children.at(i)->getLocalZOrder() < 0; ++i) collect(children.at(i), out);
    out.push_back(node);
    for (; i < children.size(); ++i) collect(children.at(i), out);
}

// Looks at all direct children before going deeper, then searches one child's whole subtree before
// the next. A deep match under the first child therefore wins over a shallower one under the
// second.
engine::Node* findDescendantWithTag(engine::Node* node, int tag) {
    for (engine::Node* child : node->getChildren()) {
        if (child->getTag() == tag) return child;
    }
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findDescendantWithTag(child, tag)) return found;
    }
    return nullptr;
}

void writeNode(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, engine::Node* node) {
    w.StartObject();
    w.Key("class");
    w.String(classNameOf(node).c_str());
    w.Key("tag");
    w.Int(node->getTag());
    w.Key("name");
    w.String(node->getName().c_str());
    w.Key("position");
    w.StartArray();
    w.Double(node->getPositionX());
    w.Double(node->getPositionY());
    w.EndArray();
    w.Key("size");
    w.StartArray();
    w.Double(node->getContentSize().width);
    w.Double(node->getContentSize().height);
    w.EndArray();
    w.Key("scale");
    w.StartArray();
    w.Double(node->getScaleX());
    w.Double(node->getScaleY());
    w.EndArray();
    w.Key("visible");
    w.Bool(node->isVisible());
    w.Key("opacity");
    w.Int(node->getOpacity());
    // The key is left out for nodes that carry no text, while an empty label still writes an empty
    // string.
    if (auto text = textOf(node)) {
        w.Key("text");
        w.String(text->c_str());
    }
    w.Key("children");
    w.StartArray();
    node->sortAllChildren();
    for (engine::Node* child : node->getChildren()) writeNode(w, child);
    w.EndArray();
    w.EndObject();
}

}  // namespace

// Opacity and position play no part: a fully transparent node, or one outside the window, still
// counts as shown.
bool isShown(const engine::Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const engine::Node* at = node; at; at = at->getParent()) {
        if (!at->isVisible()) return false;
    }
    return true;
}

std::optional<std::string> textOf(const engine::Node* node) {
    if (auto* label = dynamic_cast<const engine::Label*>(node)) return label->getString();
    if (auto* box = dynamic_cast<const engine::EditBox*>(node)) return box->getText();
    return std::nullopt;
}

std::vector<engine::Node*> inDrawingOrder(engine::Node* root) {
    std::vector<engine::Node*> out;
    if (root) collect(root, out);
    return out;
}

engine::Node* frontMostWithText(engine::Node* root, const std::string& text) {
    auto nodes = inDrawingOrder(root);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        // An optional without a value equals no string, so searching for an empty text matches an
        // empty label but not a plain node.
        if (isShown(*it) && textOf(*it) == text) return *it;
    }
    return nullptr;
}

engine::Node* findByTagPath(engine::Node* root, const std::string& path) {
    engine::Node* at = root;
    size_t start = 0;
    // Equality is allowed for a trailing slash: "3/" leaves start at 2, the path's size, where
    // substr gives an empty step that is skipped.
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!step.empty()) {
            char* end = nullptr;
            long tag = std::strtol(step.c_str(), &end, 10);
            // A step that is not a whole decimal number, such as "12a", fails the entire path.
            if (*end != '\0') return nullptr;
            engine::Node* child = at->getChildByTag(static_cast<int>(tag));
            at = child ? child : findDescendantWithTag(at, static_cast<int>(tag));
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // A path without steps, such as "" or "/", never leaves the root and counts as not found.
    return at == root ? nullptr : at;
}

// The node must not be null: typeid on a null polymorphic pointer throws.
std::string classNameOf(const engine::Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence the free deleter; on failure the
    // mangled name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    if (name.rfind("engine::", 0) == 0) name = name.substr(8);
    return name;
}

engine::Vec2 worldCentreOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

void tap(const engine::Vec2& world) {
    sendTouch(engine::EventTouch::EventCode::BEGAN, world);
    runFrame();
    sendTouch(engine::EventTouch::EventCode::ENDED, world);
    runFrame();
}

void tapNode(const engine::Node* node) {
    if (node) tap(worldCentreOf(node));
}

void drag(const engine::Vec2& from, const engine::Vec2& to, float seconds) {
    // At least one move is sent, even for zero seconds. With frames of 1/60 s, half a second would
    // give 30 moves, and two more frames run for the press and the release.
    int frames = std::max(1, static_cast<int>(std::lround(seconds / engine::Director::kFrameSeconds)));
    sendTouch(engine::EventTouch::EventCode::BEGAN, from);
    runFrame();
    for (int i = 1; i <= frames; ++i) {
        // Starts at 1/frames, since the press already covered the starting point, and reaches 1 on
        // the last pass: four frames give 0.25, 0.5, 0.75 and 1.
        float t = static_cast<float>(i) / frames;
        sendTouch(engine::EventTouch::EventCode::MOVED, from + (to - from) * t);
        runFrame();
    }
    sendTouch(engine::EventTouch::EventCode::ENDED, to);
    runFrame();
}

std::string dumpTree(engine::Node* root) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    if (root) {
        writeNode(writer, root);
    } else {
        writer.Null();
    }
    return buffer.GetString();
}

}  // namespace SceneDriver
