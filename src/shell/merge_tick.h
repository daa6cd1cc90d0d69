#pragma once

#include <functional>

#include "engine/run/worker_host.h"
#include "postproc/merge_setup.h"
#include "shell/session.h"

namespace app {

// What the merge tick reaches outside the session; tests put stand-ins here.
struct MergeTickServices {
  // Fetches the joiners missing in the tool folder from the update server, checked.
  std::function<void(Session&)> fetchMissingJoiners;
  // Starts a merge pass on its own thread.
  std::function<void(Session&)> startMerge;
};
MergeTickServices ProgramMergeTickServices(engine::WorkerHost& host);

// What a merge of the session's album works with.
postproc::MergeSetup MergeSetupOf(const Session& session);
// The joiners beside the program replace those in the tool folder (failures ignored); false when
// one of them is still missing there.
bool RefreshJoiners(Session& session);

// The merge tick (every 10 s): saves the list state and, with "自动合并分段视频" on, makes sure
// the joiners are in the tool folder and starts a merge pass unless one runs. Joiners that cannot
// be had switch the automatic merge off with a warning.
void MergeTick(Session& session, const MergeTickServices& services);

}  // namespace app
