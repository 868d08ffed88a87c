#include "views/CTransport.h"

int CTransport::sLastCommand = -1;
int CTransport::sLastViewCommand = -1;

void CTransport::DoCommand (int id) { sLastCommand = id; }

void CTransport::DoViewCommand (int id) { sLastViewCommand = id; }
