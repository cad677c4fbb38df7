# The signatures are generated from the stub by scripts/php-arginfo, which
# needs no download (PHP's own rule would fetch a parser).
$(srcdir)/kestu_cipher_arginfo.h: $(srcdir)/kestu_cipher.stub.php
	$(KESTU_TREE)/scripts/php-arginfo
