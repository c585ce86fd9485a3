/*
 * Defines the one recursive mutex that db_lock.h declares for everybody.
 */
#include "contentdb/db_lock.h"

std::recursive_mutex gMetaDataMutex;
