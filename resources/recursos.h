// Resource numbers shared by the resource script and the code.
#pragma once

#define IDI_PROGRAMA 1
#define IDB_LOGO 101
#define IDB_LOGO_DUPLO 102
#define IDB_ATUALIZACAO 103
#define IDB_ATUALIZACAO_DUPLO 104
