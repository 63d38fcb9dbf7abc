"""`python -m tressa`: the command line (see tressa.cli)."""

import sys

from tressa.cli import main

sys.exit(main())
