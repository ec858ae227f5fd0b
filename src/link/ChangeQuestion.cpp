#include "link/ChangeQuestion.h"
