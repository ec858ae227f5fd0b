#include "widgets/WindowFinishRequest.h"

#include "changes/ChangeQuestions.h"

namespace fieldset {

FinishRequest WindowFinishRequest(const ConfigurationContext& context, Application application) {
  FinishRequest request;
  request.Online = context.online();
  request.PortNumber = context.portNumber();
  request.EdsFolder = context.edsFolder();
  request.Now = context.now();
  if (context.edsFormat) request.Format = context.edsFormat();
  request.SaveBackup = context.saveBackup;
  request.DescribeChanges = FinishChangeList(application);
  // The person at the windows is asked before another controller's EDS file goes.
  request.AskBeforeReplacingEds = true;
  return request;
}

}  // namespace fieldset
