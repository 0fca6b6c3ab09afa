// The display check's decision, from the answers its probe gives.
#include "platform/display_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vorn {

namespace {

// Starts with a space because ChooseDisplay appends it straight after the full stop that ends the
// reasons.
constexpr std::string_view way_out =
    " Start one, e.g. `Xvfb :99 &` and run with DISPLAY=:99, or run headless with "
    "QT_QPA_PLATFORM=offscreen.";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can be.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Keeps empty parts: "a;;b" gives "a", "" and "b", and an empty text gives one empty part, so
// callers must skip them. The parts are views into text, which has to outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Why one entry of the list cannot be opened, or nothing when it can.
class entry_check {
 public:
  entry_check(const display_environment& env, display_probes& probes, bool by_default)
      : env_(env), probes_(probes), by_default_(by_default) {}

  // "" when the platform named can be opened.
  std::string Refusal(const std::string& name) {
    // The plugins are asked for once, at the first named entry. Sorting serves the binary search
    // below and, with duplicates removed, gives Missing a tidy list to print.
    if (!keys_read_) {
      keys_ = probes_.PlatformKeys();
      std::sort(keys_.begin(), keys_.end());
      keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
      keys_read_ = true;
    }
    // Being installed is checked first, so no display server is contacted for a platform Qt could
    // not load anyway.
    if (!std::binary_search(keys_.begin(), keys_.end(), name)) return Missing(name);
    if (name == "xcb") return XRefusal();
    if (name.starts_with("wayland")) return WaylandRefusal();
    return "";  // offscreen, minimal, vnc, ...: no display server to ask
  }

  // Whether an empty DISPLAY was among the refusals.
  bool MetEmptyDisplay() const { return empty_display_; }
  // Whether every platform refused was asked for by name and is not installed.
  bool OnlyMissing() const { return only_missing_; }

 private:
  std::string Missing(const std::string& name) {
    std::string installed;
    for (const std::string& key : keys_) installed += (installed.empty() ? "" : ", ") + key;
    if (installed.empty()) installed = "none";
    // Nobody typed "wayland" here, so the message names the variable that made DefaultPlatforms
    // add it, testing them in the same order. Returning without clearing only_missing_ does no
    // harm: xcb follows in the default list, and its refusal clears the flag.
    if (by_default_ && name == "wayland") {
      const std::string asker = env_.WaylandDisplaySet ? "WAYLAND_DISPLAY=" + env_.WaylandDisplay
                                                       : "XDG_SESSION_TYPE=" + env_.SessionType;
      return asker +
             " asks for Wayland, but Qt's wayland platform is not installed "
             "(Debian: qt6-wayland)";
    }
    // Once false the flag stays false, so a single refusal of another sort anywhere in the list
    // decides the closing advice.
    only_missing_ = only_missing_ && !by_default_;
    const std::string package = name.starts_with("wayland") ? "Debian: qt6-wayland; " : "";
    return "Qt has no platform \"" + name + "\" (" + package + "installed: " + installed + ")";
  }

  std::string XRefusal() {
    only_missing_ = false;
    const std::string shown = (env_.DisplayArgument ? "-display " : "DISPLAY=") + env_.Display;
    // Must come before AskX, whose display may never be empty.
    if (env_.Display.empty()) {
      empty_display_ = true;
      return "DISPLAY is empty";
    }
    const x_answer answer = probes_.AskX(env_.Display);
    switch (answer.Status) {
      case x_status::answers: return "";
      case x_status::bad_name: return shown + " is not a display name such as :0 or host:0";
      case x_status::no_connection:
        if (!answer.Reason.empty()) {
          return "the X server on " + shown + " refused the connection: " + answer.Reason;
        }
        return "no X server accepts a connection on " + shown;
      case x_status::no_screen:
        // For example, :0.2 on a server with one screen gives "has no screen 2 (it has 1)"; the
        // count is left out when it is not known.
        return "the X server on " + shown + " has no screen " + std::to_string(answer.Screen) +
               (answer.Screens > 0 ? " (it has " + std::to_string(answer.Screens) + ")" : "");
      case x_status::no_answer: return "the X server on " + shown + " does not answer";
    }
    return "";
  }

  std::string WaylandRefusal() {
    only_missing_ = false;
    if (env_.WaylandSocketSet) return "";  // the compositor handed its connection down
    // An unset or empty WAYLAND_DISPLAY means the first socket, as the Wayland library takes it.
    const std::string name = env_.WaylandDisplay.empty() ? "wayland-0" : env_.WaylandDisplay;
    std::string path = name;
    // An absolute name is used as it is; a relative one such as wayland-1 with /run/user/1000
    // becomes /run/user/1000/wayland-1.
    if (!name.starts_with('/')) {
      if (env_.RuntimeDir.empty()) {
        return "XDG_RUNTIME_DIR is not set, so the Wayland socket " + name + " cannot be found";
      }
      path = env_.RuntimeDir + "/" + name;
    }
    if (probes_.WaylandAnswers(path)) return "";
    return "no Wayland compositor accepts a connection on " + path;
  }

  const display_environment& env_;
  display_probes& probes_;
  const bool by_default_;
  std::vector<std::string> keys_;
  bool keys_read_ = false;
  bool empty_display_ = false;
  bool only_missing_ = true;
};

}  // namespace

std::string DefaultPlatforms(const display_environment& env) {
  const bool wayland = env.WaylandDisplaySet || env.SessionType == "wayland";
  return wayland ? "wayland;xcb" : "xcb";
}

display_choice ChooseDisplay(const display_environment& env, display_probes& probes) {
  // An empty -platform names nothing; an empty QT_QPA_PLATFORM leaves the choice to Qt.
  const bool by_default = env.Platform.empty() && !env.PlatformArgument;
  // A named local, since the entries split from it below are views into it.
  const std::string list = by_default ? DefaultPlatforms(env) : env.Platform;
  // One checker serves the whole list, because its flags gather over all refusals and are read
  // after the loop.
  entry_check check(env, probes, by_default);
  std::vector<std::string> refusals;
  for (std::string_view entry : Split(list, ';')) {
    // An entry is the platform's name, then its options after colons; empty ones are skipped.
    const std::string name = Lower(entry.substr(0, entry.find(':')));
    if (name.empty()) continue;
    std::string refusal = check.Refusal(name);
    // The first entry that works ends the search and drops earlier refusals. The entry goes back
    // as written: "XCB:foo" is checked as "xcb" but returned unchanged.
    if (refusal.empty()) return {true, std::string(entry), ""};
    // Different entries can fail for the same reason, as wayland and wayland-egl do on one dead
    // socket; each reason is told once.
    if (std::find(refusals.begin(), refusals.end(), refusal) == refusals.end()) {
      refusals.push_back(std::move(refusal));
    }
  }
  std::string why = "vorn needs a display: ";
  // No refusal means no entry had a name, as with an empty -platform, ";" or ":foo". The default
  // list always names xcb, so it never gets here.
  if (refusals.empty()) {
    why += (env.PlatformArgument ? "-platform \"" : "QT_QPA_PLATFORM=\"") + env.Platform +
           "\" names no platform";
  } else if (refusals.size() == 1 && check.MetEmptyDisplay()) {
    why += "none is set (DISPLAY is empty)";
  } else {
    for (size_t i = 0; i < refusals.size(); ++i) why += (i ? "; " : "") + refusals[i];
  }
  why += ".";
  // The test for refusals is needed because OnlyMissing starts out true and would also hold when
  // nothing was checked. Advice to start a server would not help when the platforms named are
  // simply not installed.
  if (!refusals.empty() && check.OnlyMissing()) {
    why += env.PlatformArgument
               ? " Name an installed one, e.g. -platform offscreen to run headless, or leave it "
                 "out to use the display."
               : " Name an installed one, e.g. QT_QPA_PLATFORM=offscreen to run headless, or "
                 "unset it to use the display.";
  } else {
    why += way_out;
  }
  return {false, "", why};
}

}  // namespace vorn
