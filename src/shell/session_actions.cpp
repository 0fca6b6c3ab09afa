// The Session window's three actions: the session's operations, and a box when one fails.
#include "shell/session_actions.h"

#include <vector>

#include "shell/boxes.h"
#include "shell/message_channel.h"
#include "shell/network_changes.h"
#include "shell/session.h"

namespace vorn {

namespace {

// Tells why in an "Error" box owned by owner; always false.
bool Refused(const TWindow& owner, const std::string& why) {
  ErrorBox(owner.HWindow, why);
  return false;
}

}  // namespace

// The main window's title goes into the file as its caption; without an application or a main
// window the caption is empty.
bool SaveStateTo(TWindow& owner, const std::string& name) {
  // An empty name is refused here, so SaveSession is only called with a name.
  if (name.empty()) return Refused(owner, "No filename specified!");
  const TApplication* app = owner.GetApplication();
  const TWindow* main = app != nullptr ? app->MainWindow() : nullptr;
  std::string why;
  if (!SaveSession(name, main != nullptr ? main->Title() : std::string(), &why))
    return Refused(owner, why);
  return true;
}

bool LoadStateFrom(TWindow& owner, const std::string& name) {
  if (name.empty()) return Refused(owner, "No filename specified!");
  std::vector<std::string> notes;
  std::string why;
  // The true adopts a seed kept in the file. When the load is refused, only why is told: the notes
  // gathered so far are dropped with the return.
  if (!LoadSession(name, true, &notes, &why)) return Refused(owner, why);
  for (const std::string& note : notes) TellInMessages(note.c_str());
  // Reached only after a load that succeeded, so a refused one notes no change.
  NoteChange();
  return true;
}

bool StartOverFrom(TWindow& owner) {
  // NothingHasRun comes first, so the question is skipped when nothing would be lost. Any answer
  // but yes returns false without an error box.
  if (!NothingHasRun() &&
      MessageBox(owner.HWindow, "Start over? The network goes back to how the experiment built it.",
                 "Start over", mb_yes_no) != id_yes)
    return false;
  std::string why, told;
  if (!StartOver(&why, &told)) return Refused(owner, why);
  if (!told.empty()) TellInMessages(told.c_str());
  NoteChange();
  return true;
}

}  // namespace vorn
