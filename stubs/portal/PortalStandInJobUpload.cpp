// The stand-in portal's QC-job upload (PROTOCOL.md, "QC jobs").

#include "PortalStandIn.h"

void PortalStandIn::handleQcJobUpload(const QStringList&, const Request&, const QString&,
                                      const PortalStandInStore::Member&, QTcpSocket* socket, const QString&) {
  replyJson(socket, 501, {{"reason_code", "NOT_IMPLEMENTED"}, {"message", "QC job uploads are not offered yet."}});
}
