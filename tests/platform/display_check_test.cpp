// Choosing Qt's platform before Qt starts: the environment and the system's answers as a table.
#include "platform/display_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorn {
namespace {

// A system with three platform plugins, X servers only where listed, and the sockets listed.
class fake_probes : public display_probes {
 public:
  // Not in alphabetical order on purpose of the cases: the expected messages list the installed
  // names sorted, whatever order they are given in.
  std::vector<std::string> Keys = {"xcb", "offscreen", "minimal"};
  std::map<std::string, x_answer> Servers;  // display -> answer; not listed: nothing accepts
  std::set<std::string> Sockets;            // Wayland sockets that take a connection
  std::vector<std::string> Asked;           // every question, in order

  // The three overrides log the question before answering it, so Asked shows both what was asked
  // and in which order.
  std::vector<std::string> PlatformKeys() override {
    Asked.push_back("keys");
    return Keys;
  }
  x_answer AskX(const std::string& display) override {
    Asked.push_back("x " + display);
    const auto found = Servers.find(display);
    // An answer built with its defaults stands for a display on which nothing accepts a
    // connection.
    return found == Servers.end() ? x_answer{} : found->second;
  }
  bool WaylandAnswers(const std::string& path) override {
    Asked.push_back("wayland " + path);
    return Sockets.contains(path);
  }
};

// Leaves the platform and everything about Wayland unset, so that the default order applies.
display_environment X(const std::string& display) {
  display_environment env;
  env.Display = display;
  return env;
}

// The environment is taken by value and returned, so these helpers nest: Platform("xcb", X(":5"))
// sets both the platform and the display.
display_environment Platform(const std::string& platform, display_environment env = {}) {
  env.Platform = platform;
  return env;
}

// The flag is separate from the name because a variable that is set but empty still counts as
// asking for Wayland. A plain name is looked up in the runtime directory, so "wayland-0" becomes
// /run/user/7/wayland-0; a name that is a path, such as /tmp/compositor, is used as it stands.
display_environment Wayland(const std::string& name, display_environment env = {}) {
  env.WaylandDisplaySet = true;
  env.WaylandDisplay = name;
  env.RuntimeDir = "/run/user/7";
  return env;
}

// A null Platform makes the row a failure, and Why is then searched for in the message. For a row
// that succeeds Why is not looked at.
struct choice_case {
  const char* Name;
  display_environment Env;
  bool WaylandInstalled;  // whether Qt's wayland plugin is there too
  const char* Platform;   // the entry chosen, or null when none can be opened
  const char* Why;        // a part of the line when none can
};

TEST(choose_display, FromTheEnvironmentAndTheSystemsAnswers) {
  // Only the session type asks for Wayland here, and no socket is named. The case still finds
  // wayland-0 in the runtime directory, the only socket listed there.
  display_environment session = Wayland("");
  session.WaylandDisplaySet = false;
  session.SessionType = "wayland";
  // A plain socket name without a directory to look it up in, which has to give a message of its
  // own.
  display_environment no_runtime = Wayland("wayland-1");
  no_runtime.RuntimeDir.clear();
  // The flag changes the advice in the message: it then names -platform instead of
  // QT_QPA_PLATFORM.
  display_environment argument = Platform("bogus");
  argument.PlatformArgument = true;
  // An empty platform given as an argument is an error, while an empty one without the flag falls
  // back to the default order.
  display_environment empty_argument;
  empty_argument.PlatformArgument = true;
  // The flag makes the message say "-display :5" where it would otherwise say "DISPLAY=:5".
  display_environment display_argument = Platform("xcb", X(":5"));
  display_argument.DisplayArgument = true;

  const choice_case cases[] = {
      {"X answers", X(":0"), false, "xcb", ""},
      {"nothing set", {}, false, nullptr, "none is set (DISPLAY is empty)"},
      {"empty DISPLAY", X(""), false, nullptr, "none is set (DISPLAY is empty)"},
      {"not a display name", X("garbage"), false, nullptr,
       "DISPLAY=garbage is not a display name such as :0 or host:0"},
      {"nothing accepts", X("localhost:91"), false, nullptr,
       "no X server accepts a connection on DISPLAY=localhost:91"},
      {"refused, in the server's words", X(":1"), false, nullptr,
       "the X server on DISPLAY=:1 refused the connection: Authorization required. Start one"},
      {"no such screen", X(":0.7"), false, nullptr,
       "the X server on DISPLAY=:0.7 has no screen 7 (it has 2)"},
      {"no such screen, how many unknown", X(":2.1"), false, nullptr,
       "the X server on DISPLAY=:2.1 has no screen 1. Start one"},
      {"no answer in time", X("far:0"), false, nullptr,
       "the X server on DISPLAY=far:0 does not answer"},
      {"unknown platform", Platform("bogus", X(":0")), false, nullptr,
       "Qt has no platform \"bogus\" (installed: minimal, offscreen, xcb). Name an installed one, "
       "e.g. QT_QPA_PLATFORM=offscreen"},
      {"unknown platform on the command line", argument, false, nullptr,
       "e.g. -platform offscreen to run headless, or leave it out"},
      {"names are not case sensitive", Platform("OffScreen"), false, "OffScreen", ""},
      {"options stay with the entry", Platform("xcb:foo=1", X(":0")), false, "xcb:foo=1", ""},
      {"the first of a list that works", Platform("bogus;offscreen"), false, "offscreen", ""},
      {"X refused, the next is taken", Platform("xcb;minimal", X("garbage")), false, "minimal", ""},
      {"empty entries are skipped", Platform(";;offscreen"), false, "offscreen", ""},
      {"a list of nothing", Platform(";"), false, nullptr,
       "QT_QPA_PLATFORM=\";\" names no platform"},
      {"an empty -platform", empty_argument, false, nullptr, "-platform \"\" names no platform"},
      {"every entry refused, each said", Platform("bogus;xcb", X(":5")), false, nullptr,
       "Qt has no platform \"bogus\" (installed: minimal, offscreen, xcb); no X server accepts "
       "a connection on DISPLAY=:5. Start one"},
      {"explicit xcb beside Wayland", Platform("xcb", Wayland("wayland-0")), true, nullptr,
       "none is set (DISPLAY is empty)"},
      {"-display is the display", display_argument, false, nullptr,
       "no X server accepts a connection on -display :5"},
      // Wayland is tried first when it is asked for, X after it.
      {"Wayland asked, not installed, no X", Wayland("wayland-99"), false, nullptr,
       "WAYLAND_DISPLAY=wayland-99 asks for Wayland, but Qt's wayland platform is not installed "
       "(Debian: qt6-wayland); DISPLAY is empty. Start one"},
      {"Wayland asked, not installed, X answers", Wayland("wayland-0", X(":0")), false, "xcb", ""},
      {"Wayland answers", Wayland("wayland-0", X(":0")), true, "wayland", ""},
      {"Wayland silent, X answers", Wayland("wayland-99", X(":0")), true, "xcb", ""},
      {"Wayland silent, no X", Wayland("wayland-99"), true, nullptr,
       "no Wayland compositor accepts a connection on /run/user/7/wayland-99; DISPLAY is empty"},
      {"a socket by its path", Wayland("/tmp/compositor"), true, "wayland", ""},
      {"session type, first socket", session, true, "wayland", ""},
      {"session type without the plugin", session, false, nullptr,
       "XDG_SESSION_TYPE=wayland asks for Wayland"},
      {"no runtime directory", no_runtime, true, nullptr,
       "XDG_RUNTIME_DIR is not set, so the Wayland socket wayland-1 cannot be found"},
      {"explicit wayland, not installed", Platform("wayland", X(":0")), false, nullptr,
       "Qt has no platform \"wayland\" (Debian: qt6-wayland; installed: minimal, offscreen, xcb)"},
  };
  for (const choice_case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Made anew for each row, so a wayland plugin added for one does not stay installed for the
    // next.
    fake_probes probes;
    if (c.WaylandInstalled) probes.Keys.push_back("wayland");
    // The values are the status, the screen asked for, the number of screens and the server's own
    // words. Displays not listed, such as :5 and localhost:91, count as having no server.
    probes.Servers[":0"] = {x_status::answers, 0, 1, ""};
    probes.Servers["garbage"] = {x_status::bad_name, 0, 0, ""};
    probes.Servers[":0.7"] = {x_status::no_screen, 7, 2, ""};
    probes.Servers["far:0"] = {x_status::no_answer, 0, 0, ""};
    // A count of 0 means the number of screens is unknown, and the message then leaves out the
    // "(it has 2)" seen for :0.7.
    probes.Servers[":2.1"] = {x_status::no_screen, 1, 0, ""};
    // The text is quoted in the message after "refused the connection:".
    probes.Servers[":1"] = {x_status::no_connection, 0, 0, "Authorization required"};
    // wayland-99 is missing, which makes it the socket that is silent in the cases.
    probes.Sockets = {"/run/user/7/wayland-0", "/tmp/compositor"};
    const display_choice choice = ChooseDisplay(c.Env, probes);
    EXPECT_EQ(choice.Available, c.Platform != nullptr) << choice.Why;
    if (c.Platform) {
      EXPECT_EQ(choice.Platform, c.Platform);
    } else {
      // The start is the same for every failure, so the rows give only the part that differs.
      EXPECT_TRUE(choice.Why.starts_with("vorn needs a display: ")) << choice.Why;
      EXPECT_NE(choice.Why.find(c.Why), std::string::npos) << choice.Why;
      // The message has to stay on one line, even when several platforms were refused and each has
      // its reason in it.
      EXPECT_EQ(choice.Why.find('\n'), std::string::npos);
    }
  }
}

TEST(choose_display, AsksOnlyUntilAPlatformWorks) {
  fake_probes probes;
  probes.Servers[":0"] = {x_status::answers, 0, 1, ""};
  // offscreen needs no display server, so the plugin names are all that is asked for. The xcb
  // entry behind it is not tried, though :0 would answer.
  EXPECT_EQ(ChooseDisplay(Platform("offscreen;xcb", X(":0")), probes).Platform, "offscreen");
  EXPECT_EQ(probes.Asked, (std::vector<std::string>{"keys"}));

  probes.Asked.clear();
  probes.Keys.push_back("wayland");
  // No sockets are listed in this test, so Wayland is tried, fails and leaves the choice to X.
  EXPECT_EQ(ChooseDisplay(Wayland("wayland-0", X(":0")), probes).Platform, "xcb");
  EXPECT_EQ(probes.Asked,
            (std::vector<std::string>{"keys", "wayland /run/user/7/wayland-0", "x :0"}));

  // An unknown name is never taken for a display server's.
  probes.Asked.clear();
  // "xcbx" begins like a real name and :0 would answer, so comparing only the beginning would
  // wrongly accept it.
  EXPECT_FALSE(ChooseDisplay(Platform("xcbx", X(":0")), probes).Available);
  EXPECT_EQ(probes.Asked, (std::vector<std::string>{"keys"}));
}

TEST(choose_display, DefaultOrderIsXAfterWaylandWhenAskedFor) {
  EXPECT_EQ(DefaultPlatforms({}), "xcb");
  EXPECT_EQ(DefaultPlatforms(X(":0")), "xcb");
  // The name is empty but the variable is set, and that is enough to put Wayland first.
  EXPECT_EQ(DefaultPlatforms(Wayland("")), "wayland;xcb");
  display_environment session = X(":0");
  session.SessionType = "wayland";
  EXPECT_EQ(DefaultPlatforms(session), "wayland;xcb");
  // A session type other than wayland adds nothing to the order.
  session.SessionType = "x11";
  EXPECT_EQ(DefaultPlatforms(session), "xcb");
}

}  // namespace
}  // namespace vorn
