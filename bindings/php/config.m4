dnl The kestu_cipher extension. The server-side library is compiled into it
dnl from the tree this folder sits in (two levels up): configure reads the
dnl library's list of sources, kestu_cipher/sources.txt, and writes one
dnl compile rule per source, its objects under library/ in the build folder.

PHP_ARG_ENABLE([kestu-cipher],
  [whether to enable the kestu_cipher extension],
  [AS_HELP_STRING([--enable-kestu-cipher], [Enable the kestu_cipher extension])],
  [yes])

if test "$PHP_KESTU_CIPHER" != "no"; then
  PHP_REQUIRE_CXX()

  kestu_tree=`cd "$abs_srcdir/../.." && pwd`
  kestu_list="$kestu_tree/kestu_cipher/sources.txt"
  AC_MSG_CHECKING([for the server-side library's sources])
  if test ! -f "$kestu_list"; then
    AC_MSG_RESULT([no])
    AC_MSG_ERROR([$kestu_list not found: build the extension inside the Kestu tree])
  fi
  AC_MSG_RESULT([$kestu_list])

  kestu_version=`sed -n 's/^version  *//p' "$kestu_list"`
  if test -z "$kestu_version"; then
    AC_MSG_ERROR([$kestu_list names no version])
  fi
  AC_DEFINE_UNQUOTED([PHP_KESTU_CIPHER_VERSION], ["$kestu_version"], [The library's version, the extension's too])

  case $host_os in
    linux*) kestu_system=linux ;;
    mingw*|cygwin*|msys*) kestu_system=windows ;;
    *) kestu_system=other ;;
  esac

  PHP_NEW_EXTENSION(kestu_cipher,
    kestu_cipher.c kestu_php_options.c kestu_php_exception.c kestu_php_run.c kestu_php_key.c,
    $ext_shared, , [-I$kestu_tree -Wall -Wextra -Wno-unused-parameter -fvisibility=hidden], cxx)

  dnl Every library source with the flags its line asks for (an instruction
  dnl set is a word -m...); a line for another system is left out, a word
  dnl this file does not know stops configure.
  KESTU_TREE=$kestu_tree
  KESTU_LIBRARY_CXXFLAGS="-std=c++20 -I\$(KESTU_TREE) -DKESTU_CIPHER_VERSION=\\\"$kestu_version\\\" -fvisibility=hidden -fvisibility-inlines-hidden"
  PHP_SUBST(KESTU_TREE)
  PHP_SUBST(KESTU_LIBRARY_CXXFLAGS)
  kestu_sources=0
  while read -r kestu_source kestu_words; do
    case $kestu_source in
      ''|'#'*|version) continue ;;
    esac
    kestu_flags=-fno-exceptions
    kestu_wanted=yes
    for kestu_word in $kestu_words; do
      case $kestu_word in
        exceptions) kestu_flags=-fexceptions ;;
        -m*) kestu_flags="$kestu_flags $kestu_word" ;;
        linux|windows) test "$kestu_word" = "$kestu_system" || kestu_wanted=no ;;
        *) AC_MSG_ERROR([$kestu_list: "$kestu_word" on the line of $kestu_source is not a word this build knows]) ;;
      esac
    done
    test "$kestu_wanted" = yes || continue
    if test ! -f "$kestu_tree/$kestu_source"; then
      AC_MSG_ERROR([$kestu_list names $kestu_source, which is not in the tree])
    fi
    kestu_object="library/${kestu_source%.*}"
    PHP_ADD_BUILD_DIR([`dirname $kestu_object`], 1)
    shared_objects_kestu_cipher="$shared_objects_kestu_cipher $kestu_object.lo"
    cat >>Makefile.objects <<EOF
-include $kestu_object.dep
$kestu_object.lo: \$(KESTU_TREE)/$kestu_source
	\$(LIBTOOL) --tag=CXX --mode=compile \$(CXX) \$(KESTU_LIBRARY_CXXFLAGS) $kestu_flags \$(CPPFLAGS) \$(CXXFLAGS_CLEAN) $pic_setting -c \$(KESTU_TREE)/$kestu_source -o $kestu_object.lo -MMD -MF $kestu_object.dep -MT $kestu_object.lo
EOF
    kestu_sources=`expr $kestu_sources + 1`
  done <"$kestu_list"
  AC_MSG_CHECKING([how many library sources go into the extension])
  AC_MSG_RESULT([$kestu_sources])
  test "$kestu_sources" -gt 0 || AC_MSG_ERROR([$kestu_list lists no source for this system])

  PHP_ADD_MAKEFILE_FRAGMENT
fi
