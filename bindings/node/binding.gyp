# The addon: Node-API (version 8, so one build serves Node.js 18 and later),
# with the kestu-cipher library linked in. library.gypi, written by
# tools/build.js from the library's source list, holds the library's targets.
{
  'includes': ['library.gypi'],
  'targets': [
    {
      'target_name': 'kestu_cipher',
      'sources': [
        'src/addon.cpp',
        'src/addon_data.cpp',
        'src/batch_calls.cpp',
        'src/call_arguments.cpp',
        'src/cipher_error.cpp',
        'src/js_text.cpp',
        'src/key_context.cpp',
        'src/key_object.cpp',
        'src/node_api_call.cpp',
        'src/text_calls.cpp',
        'src/utf16.cpp',
      ],
      'include_dirs': ['<(kestu_cipher_root)'],
      'dependencies': ['<@(kestu_cipher_libraries)'],
      'defines': ['NAPI_VERSION=8'],
      'cflags_cc': ['-std=c++20', '-fvisibility=hidden', '-fno-exceptions'],
    },
  ],
}
