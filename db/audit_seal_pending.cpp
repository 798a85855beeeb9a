#include "db/audit_trail.h"

namespace velmora {

// Until the seal chain is linked in, audit rows are stored unsealed.
void SealAuditRows(Database&, const std::vector<AuditRow>&) {}

} // namespace velmora
