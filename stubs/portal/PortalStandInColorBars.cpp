// The stand-in portal's colour bars: the catalogue pages, one record and the upload
// (PROTOCOL.md, "Colour bars").

#include "PortalStandIn.h"

void PortalStandIn::handleColorBars(const QString&, const QStringList&, const Request&, const QString&,
                                    const PortalStandInStore::Member&, QTcpSocket* socket, const QString&) {
  replyJson(socket, 501, {{"reason_code", "NOT_IMPLEMENTED"}, {"message", "Colour bars are not offered yet."}});
}
