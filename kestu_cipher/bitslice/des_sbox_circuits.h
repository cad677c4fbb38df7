// Generated from the tables in cipher/des_tables.cpp; do not edit. To make it
// again, run from the top of the tree:
//   python3 kestu_cipher/bitslice/generator/make_sbox_circuits.py
//       --output kestu_cipher/bitslice/des_sbox_circuits.h
#pragma once

// Laid out by this generator, tables in rows; the formatter leaves it alone.
// clang-format off
namespace kestu_cipher::bitslice::circuits {

// Gates of each circuit (S1..S8), 484 in all.
inline constexpr int kGates[8] = {70, 61, 62, 40, 68, 64, 63, 56};

// The right-half bit (0..31) that feeds each of the 48 box inputs: the
// expansion E, box 1's six inputs first.
inline constexpr int kBoxInput[48] = {
    31,  0,  1,  2,  3,  4,  3,  4,  5,  6,  7,  8,
     7,  8,  9, 10, 11, 12, 11, 12, 13, 14, 15, 16,
    15, 16, 17, 18, 19, 20, 19, 20, 21, 22, 23, 24,
    23, 24, 25, 26, 27, 28, 27, 28, 29, 30, 31,  0,
};

// The left-half bit (0..31) that each of the 32 box outputs is added to:
// the permutation P, box 1's four outputs first.
inline constexpr int kBoxOutput[32] = {
     8, 16, 22, 30, 12, 27,  1, 17, 23, 15, 29,  5, 25, 19,  9,  0,
     7, 13, 24,  2,  3, 28, 10, 18, 31, 11, 21,  6,  4, 26, 14, 20,
};

// The initial permutation IP and the final permutation IP^-1: for each bit
// (1..64) of the result, the bit of the input it takes.
inline constexpr int kInitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10,  2, 60, 52, 44, 36, 28, 20, 12,  4,
    62, 54, 46, 38, 30, 22, 14,  6, 64, 56, 48, 40, 32, 24, 16,  8,
    57, 49, 41, 33, 25, 17,  9,  1, 59, 51, 43, 35, 27, 19, 11,  3,
    61, 53, 45, 37, 29, 21, 13,  5, 63, 55, 47, 39, 31, 23, 15,  7,
};
inline constexpr int kFinalPermutation[64] = {
    40,  8, 48, 16, 56, 24, 64, 32, 39,  7, 47, 15, 55, 23, 63, 31,
    38,  6, 46, 14, 54, 22, 62, 30, 37,  5, 45, 13, 53, 21, 61, 29,
    36,  4, 44, 12, 52, 20, 60, 28, 35,  3, 43, 11, 51, 19, 59, 27,
    34,  2, 42, 10, 50, 18, 58, 26, 33,  1, 41,  9, 49, 17, 57, 25,
};

// Whether each circuit output (box 1's four first) is the complement of its
// box's output bit. Complements cost nothing: the engine folds them into the
// round keys (see ScheduleKey).
inline constexpr bool kComplemented[32] = {
    1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1,
    0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1,
};

// S1, 70 gates (and 9, andnot 19, or 14, xor 28).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S1(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 & a6;
  const W t2 = AndNot(a5, a2);
  const W t3 = t1 ^ t2;
  const W t4 = a2 | a6;
  const W t5 = t2 ^ t4;
  const W t6 = a6 ^ t2;
  const W t7 = AndNot(a2, t1);
  const W t8 = a5 | a6;
  const W t9 = AndNot(a6, a2);
  const W t10 = t7 & t8;
  const W t11 = t5 ^ t10;
  const W t12 = a2 & t1;
  const W t13 = a5 ^ t12;
  const W t14 = a5 ^ t4;
  const W t15 = a5 ^ t9;
  const W t16 = t5 ^ t13;
  const W t17 = t8 ^ t14;
  const W t18 = AndNot(a2, t8);
  const W t19 = a6 | t11;
  const W t20 = AndNot(a3, a2);
  const W t21 = t11 ^ t20;
  const W t22 = t13 | a3;
  const W t23 = t22 ^ t20;
  const W t24 = AndNot(a3, t11);
  const W t25 = t1 ^ t24;
  const W t26 = t14 | a3;
  const W t27 = t2 ^ t26;
  const W t28 = AndNot(a3, t15);
  const W t29 = t3 | t28;
  const W t30 = a3 & t4;
  const W t31 = t16 | t30;
  const W t32 = t16 | t20;
  const W t33 = AndNot(a3, t17);
  const W t34 = t13 ^ t33;
  const W t35 = AndNot(t5, a3);
  const W t36 = a2 ^ t35;
  const W t37 = AndNot(t18, a3);
  const W t38 = t3 | t37;
  const W t39 = t3 | a3;
  const W t40 = t6 & t39;
  const W t41 = t18 | t33;
  const W t42 = a3 & t8;
  const W t43 = t7 ^ t42;
  const W t44 = t9 & t22;
  const W t45 = AndNot(a3, t19);
  const W t46 = t6 | t45;
  const W t47 = AndNot(a1, t23);
  const W t48 = t21 ^ t47;
  const W t49 = AndNot(a1, t27);
  const W t50 = t25 ^ t49;
  const W t51 = a1 & t31;
  const W t52 = t29 ^ t51;
  const W t53 = AndNot(t34, a1);
  const W t54 = t32 ^ t53;
  const W t55 = AndNot(a1, t38);
  const W t56 = t36 ^ t55;
  const W t57 = AndNot(t41, a1);
  const W t58 = t40 ^ t57;
  const W t59 = t44 | a1;
  const W t60 = t43 ^ t59;
  const W t61 = AndNot(a1, t46);
  const W t62 = t10 ^ t61;
  const W t63 = a4 & t50;
  const W t64 = t48 ^ t63;
  const W t65 = AndNot(t54, a4);
  const W t66 = t52 ^ t65;
  const W t67 = AndNot(a4, t58);
  const W t68 = t56 ^ t67;
  const W t69 = t62 | a4;
  const W t70 = t60 ^ t69;
  o1 = o1 ^ t64;
  o2 = o2 ^ t66;
  o3 = o3 ^ t68;
  o4 = o4 ^ t70;
}

// S2, 61 gates (and 11, andnot 18, or 10, xor 22).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S2(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 & a6;
  const W t2 = a1 & t1;
  const W t3 = a1 | a6;
  const W t4 = a1 ^ a5;
  const W t5 = a5 ^ t3;
  const W t6 = AndNot(t5, t4);
  const W t7 = AndNot(a6, a1);
  const W t8 = a1 | t5;
  const W t9 = AndNot(t1, a1);
  const W t10 = a5 | a6;
  const W t11 = AndNot(a6, a5);
  const W t12 = a6 ^ t5;
  const W t13 = t1 | t6;
  const W t14 = a5 & t12;
  const W t15 = t3 & t10;
  const W t16 = AndNot(t8, t1);
  const W t17 = AndNot(a1, t11);
  const W t18 = a1 ^ t15;
  const W t19 = t6 ^ t10;
  const W t20 = AndNot(t13, a2);
  const W t21 = t12 ^ t20;
  const W t22 = a2 | t14;
  const W t23 = AndNot(a2, t3);
  const W t24 = t2 | t23;
  const W t25 = AndNot(a2, a6);
  const W t26 = t4 ^ t25;
  const W t27 = AndNot(a2, t15);
  const W t28 = AndNot(a6, a2);
  const W t29 = t28 | t27;
  const W t30 = a2 ^ t16;
  const W t31 = a2 & t6;
  const W t32 = t5 ^ t31;
  const W t33 = a2 & t15;
  const W t34 = t7 ^ t33;
  const W t35 = a2 & a1;
  const W t36 = t8 ^ t35;
  const W t37 = a2 & t18;
  const W t38 = t17 ^ t37;
  const W t39 = t9 | a2;
  const W t40 = t19 & t39;
  const W t41 = AndNot(t16, t40);
  const W t42 = a4 & t22;
  const W t43 = t21 ^ t42;
  const W t44 = t27 | a4;
  const W t45 = t26 ^ t44;
  const W t46 = a4 & t1;
  const W t47 = t29 ^ t46;
  const W t48 = AndNot(t32, a4);
  const W t49 = t30 ^ t48;
  const W t50 = t36 | a4;
  const W t51 = t34 ^ t50;
  const W t52 = AndNot(a4, t40);
  const W t53 = t38 ^ t52;
  const W t54 = AndNot(a3, t24);
  const W t55 = t43 ^ t54;
  const W t56 = AndNot(t47, a3);
  const W t57 = t45 ^ t56;
  const W t58 = AndNot(t51, a3);
  const W t59 = t49 ^ t58;
  const W t60 = AndNot(a3, t41);
  const W t61 = t53 ^ t60;
  o1 = o1 ^ t55;
  o2 = o2 ^ t57;
  o3 = o3 ^ t59;
  o4 = o4 ^ t61;
}

// S3, 62 gates (and 11, andnot 16, or 10, xor 25).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S3(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a5 ^ a6;
  const W t2 = a2 ^ a6;
  const W t3 = a5 & a6;
  const W t4 = AndNot(t2, a5);
  const W t5 = AndNot(a2, t4);
  const W t6 = a2 | a6;
  const W t7 = a2 | a5;
  const W t8 = a2 & a6;
  const W t9 = AndNot(a5, a6);
  const W t10 = a2 | t9;
  const W t11 = AndNot(a5, t6);
  const W t12 = a2 ^ t3;
  const W t13 = t1 ^ t8;
  const W t14 = a2 & t4;
  const W t15 = a5 & t10;
  const W t16 = t6 ^ t9;
  const W t17 = a4 ^ t1;
  const W t18 = AndNot(a4, t11);
  const W t19 = t2 | t18;
  const W t20 = a4 | t12;
  const W t21 = a4 & t13;
  const W t22 = t2 ^ t21;
  const W t23 = a4 & t3;
  const W t24 = a5 ^ t23;
  const W t25 = a4 & t12;
  const W t26 = t14 ^ t25;
  const W t27 = t4 | a4;
  const W t28 = t15 ^ t27;
  const W t29 = a4 | t16;
  const W t30 = AndNot(a4, t5);
  const W t31 = t1 ^ t30;
  const W t32 = AndNot(a4, a5);
  const W t33 = t6 ^ t32;
  const W t34 = t2 ^ t32;
  const W t35 = AndNot(t1, a4);
  const W t36 = t14 | t35;
  const W t37 = AndNot(t8, a4);
  const W t38 = t7 ^ t37;
  const W t39 = a3 & t10;
  const W t40 = t17 ^ t39;
  const W t41 = AndNot(a3, t20);
  const W t42 = t19 ^ t41;
  const W t43 = AndNot(a3, t24);
  const W t44 = t22 ^ t43;
  const W t45 = AndNot(t26, a3);
  const W t46 = a3 & t29;
  const W t47 = t28 ^ t46;
  const W t48 = AndNot(t33, a3);
  const W t49 = t31 ^ t48;
  const W t50 = a3 & a5;
  const W t51 = t34 ^ t50;
  const W t52 = AndNot(a3, t38);
  const W t53 = t36 ^ t52;
  const W t54 = AndNot(t42, a1);
  const W t55 = t40 ^ t54;
  const W t56 = t45 | a1;
  const W t57 = t44 ^ t56;
  const W t58 = t47 | a1;
  const W t59 = t49 & a1;
  const W t60 = t58 ^ t59;
  const W t61 = AndNot(a1, t53);
  const W t62 = t51 ^ t61;
  o1 = o1 ^ t55;
  o2 = o2 ^ t57;
  o3 = o3 ^ t60;
  o4 = o4 ^ t62;
}

// S4, 40 gates (and 6, andnot 6, or 9, xor 19).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S4(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = AndNot(a3, a5);
  const W t2 = a3 ^ a5;
  const W t3 = AndNot(a5, a3);
  const W t4 = a1 & t1;
  const W t5 = t3 | a1;
  const W t6 = a5 ^ t5;
  const W t7 = t1 | t6;
  const W t8 = AndNot(t3, a1);
  const W t9 = AndNot(a1, t1);
  const W t10 = a5 ^ t9;
  const W t11 = a3 | a2;
  const W t12 = t6 ^ t11;
  const W t13 = a2 & t7;
  const W t14 = a5 ^ t13;
  const W t15 = t8 | a2;
  const W t16 = t1 ^ t15;
  const W t17 = a2 & t2;
  const W t18 = t10 ^ t17;
  const W t19 = AndNot(a3, a2);
  const W t20 = t10 ^ t19;
  const W t21 = t14 ^ t17;
  const W t22 = t4 | a2;
  const W t23 = t3 ^ t22;
  const W t24 = t6 ^ t17;
  const W t25 = a4 & t14;
  const W t26 = t12 ^ t25;
  const W t27 = AndNot(a4, t18);
  const W t28 = t16 ^ t27;
  const W t29 = t21 | a4;
  const W t30 = t20 ^ t29;
  const W t31 = t24 | a4;
  const W t32 = t23 ^ t31;
  const W t33 = t28 | a6;
  const W t34 = t26 ^ t33;
  const W t35 = a6 & t28;
  const W t36 = t26 ^ t35;
  const W t37 = t32 | a6;
  const W t38 = t30 ^ t37;
  const W t39 = a6 & t32;
  const W t40 = t30 ^ t39;
  o1 = o1 ^ t34;
  o2 = o2 ^ t36;
  o3 = o3 ^ t38;
  o4 = o4 ^ t40;
}

// S5, 68 gates (and 11, andnot 18, or 10, xor 29).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S5(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a4 & a6;
  const W t2 = a4 | a6;
  const W t3 = a3 ^ a6;
  const W t4 = t1 ^ t3;
  const W t5 = a3 ^ t2;
  const W t6 = a3 & a6;
  const W t7 = a3 | t2;
  const W t8 = AndNot(a6, t4);
  const W t9 = a3 & t4;
  const W t10 = t1 ^ t7;
  const W t11 = a4 ^ t10;
  const W t12 = t5 ^ t8;
  const W t13 = t2 & t4;
  const W t14 = AndNot(t10, t9);
  const W t15 = a4 ^ t6;
  const W t16 = AndNot(t3, a4);
  const W t17 = t1 | t13;
  const W t18 = AndNot(a3, t4);
  const W t19 = a4 | t6;
  const W t20 = AndNot(t2, t9);
  const W t21 = a4 ^ t7;
  const W t22 = AndNot(a5, t14);
  const W t23 = t13 ^ t22;
  const W t24 = AndNot(t15, a5);
  const W t25 = t1 ^ t24;
  const W t26 = t17 | a5;
  const W t27 = t16 ^ t26;
  const W t28 = AndNot(t2, a5);
  const W t29 = t17 ^ t28;
  const W t30 = AndNot(a5, t18);
  const W t31 = t3 ^ t30;
  const W t32 = a5 & t20;
  const W t33 = a5 ^ t4;
  const W t34 = AndNot(t5, a5);
  const W t35 = AndNot(a5, t7);
  const W t36 = t6 | t35;
  const W t37 = t8 | a5;
  const W t38 = t7 ^ t37;
  const W t39 = a5 & t10;
  const W t40 = t9 ^ t39;
  const W t41 = AndNot(a5, t4);
  const W t42 = t2 ^ t41;
  const W t43 = AndNot(t31, t11);
  const W t44 = t12 | t23;
  const W t45 = AndNot(a2, t25);
  const W t46 = t23 ^ t45;
  const W t47 = a2 & t29;
  const W t48 = t27 ^ t47;
  const W t49 = AndNot(t19, a2);
  const W t50 = t31 ^ t49;
  const W t51 = a2 & t21;
  const W t52 = t32 ^ t51;
  const W t53 = AndNot(a2, t34);
  const W t54 = t33 ^ t53;
  const W t55 = AndNot(t38, a2);
  const W t56 = t36 ^ t55;
  const W t57 = a2 & t42;
  const W t58 = t40 ^ t57;
  const W t59 = t44 | a2;
  const W t60 = t43 ^ t59;
  const W t61 = a1 & t48;
  const W t62 = t46 ^ t61;
  const W t63 = AndNot(a1, t52);
  const W t64 = t50 ^ t63;
  const W t65 = t56 | a1;
  const W t66 = t54 ^ t65;
  const W t67 = a1 & t60;
  const W t68 = t58 ^ t67;
  o1 = o1 ^ t62;
  o2 = o2 ^ t64;
  o3 = o3 ^ t66;
  o4 = o4 ^ t68;
}

// S6, 64 gates (and 8, andnot 22, or 10, xor 24).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S6(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a1 | a3;
  const W t2 = a1 & a6;
  const W t3 = a1 ^ a6;
  const W t4 = AndNot(a1, a6);
  const W t5 = a1 ^ a4;
  const W t6 = AndNot(a6, a1);
  const W t7 = a1 | a6;
  const W t8 = a4 ^ t3;
  const W t9 = a4 & t2;
  const W t10 = a6 | t5;
  const W t11 = a4 & t6;
  const W t12 = AndNot(a4, t7);
  const W t13 = a1 | t12;
  const W t14 = t4 | t9;
  const W t15 = a1 | t11;
  const W t16 = AndNot(a4, t4);
  const W t17 = a6 ^ t16;
  const W t18 = t3 ^ t10;
  const W t19 = AndNot(t10, a3);
  const W t20 = t9 ^ t19;
  const W t21 = AndNot(a3, t11);
  const W t22 = AndNot(t2, t20);
  const W t23 = AndNot(a3, t9);
  const W t24 = t3 ^ t23;
  const W t25 = t11 | a3;
  const W t26 = AndNot(t25, t13);
  const W t27 = a3 & t14;
  const W t28 = a4 ^ t27;
  const W t29 = AndNot(t28, t3);
  const W t30 = AndNot(t4, a3);
  const W t31 = t8 ^ t30;
  const W t32 = AndNot(a3, t4);
  const W t33 = t15 ^ t32;
  const W t34 = AndNot(a3, t2);
  const W t35 = t17 ^ t34;
  const W t36 = AndNot(a3, t12);
  const W t37 = t4 ^ t36;
  const W t38 = AndNot(t13, a3);
  const W t39 = t5 ^ t38;
  const W t40 = a3 | t18;
  const W t41 = t20 | a5;
  const W t42 = t8 ^ t41;
  const W t43 = AndNot(t22, a5);
  const W t44 = t21 ^ t43;
  const W t45 = AndNot(a5, t26);
  const W t46 = t24 ^ t45;
  const W t47 = AndNot(a5, t29);
  const W t48 = AndNot(t28, t47);
  const W t49 = a5 & t33;
  const W t50 = t31 ^ t49;
  const W t51 = a5 & t35;
  const W t52 = t1 ^ t51;
  const W t53 = AndNot(a5, t39);
  const W t54 = t37 ^ t53;
  const W t55 = AndNot(t11, a5);
  const W t56 = t40 ^ t55;
  const W t57 = AndNot(a2, t44);
  const W t58 = t42 ^ t57;
  const W t59 = t48 | a2;
  const W t60 = t46 ^ t59;
  const W t61 = a2 & t52;
  const W t62 = t50 ^ t61;
  const W t63 = a2 & t56;
  const W t64 = t54 ^ t63;
  o1 = o1 ^ t58;
  o2 = o2 ^ t60;
  o3 = o3 ^ t62;
  o4 = o4 ^ t64;
}

// S7, 63 gates (and 11, andnot 16, or 11, xor 25).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S7(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = AndNot(a5, a4);
  const W t2 = AndNot(a5, a2);
  const W t3 = AndNot(a2, a4);
  const W t4 = a2 ^ a4;
  const W t5 = a4 & a5;
  const W t6 = a2 | a5;
  const W t7 = a4 ^ a5;
  const W t8 = AndNot(a2, t7);
  const W t9 = t4 ^ t5;
  const W t10 = t6 ^ t8;
  const W t11 = a2 | t9;
  const W t12 = t3 | t5;
  const W t13 = AndNot(a2, t9);
  const W t14 = a2 & t5;
  const W t15 = t1 | t14;
  const W t16 = a4 & t9;
  const W t17 = a6 ^ t10;
  const W t18 = t1 | a6;
  const W t19 = t11 ^ t18;
  const W t20 = AndNot(t12, a6);
  const W t21 = a6 ^ t2;
  const W t22 = AndNot(a6, t3);
  const W t23 = t10 ^ t22;
  const W t24 = AndNot(a6, t13);
  const W t25 = t4 ^ t24;
  const W t26 = a6 & t5;
  const W t27 = a2 ^ t26;
  const W t28 = AndNot(a2, a6);
  const W t29 = t12 ^ t28;
  const W t30 = AndNot(t15, a6);
  const W t31 = t4 ^ t30;
  const W t32 = a5 | t17;
  const W t33 = AndNot(a6, t16);
  const W t34 = a6 | t6;
  const W t35 = t7 ^ t24;
  const W t36 = a6 & t8;
  const W t37 = a6 & t9;
  const W t38 = a1 & t19;
  const W t39 = t17 ^ t38;
  const W t40 = t20 | a1;
  const W t41 = AndNot(a1, t21);
  const W t42 = t40 ^ t41;
  const W t43 = t25 | a1;
  const W t44 = t23 ^ t43;
  const W t45 = AndNot(a1, t29);
  const W t46 = t27 ^ t45;
  const W t47 = a1 & t32;
  const W t48 = t31 ^ t47;
  const W t49 = t33 | a1;
  const W t50 = t34 & a1;
  const W t51 = t49 ^ t50;
  const W t52 = AndNot(a1, t36);
  const W t53 = t35 ^ t52;
  const W t54 = a1 & t37;
  const W t55 = t9 ^ t54;
  const W t56 = AndNot(a3, t42);
  const W t57 = t39 ^ t56;
  const W t58 = a3 & t46;
  const W t59 = t44 ^ t58;
  const W t60 = AndNot(a3, t51);
  const W t61 = t48 ^ t60;
  const W t62 = t55 | a3;
  const W t63 = t53 ^ t62;
  o1 = o1 ^ t57;
  o2 = o2 ^ t59;
  o3 = o3 ^ t61;
  o4 = o4 ^ t63;
}

// S8, 56 gates (and 10, andnot 12, or 10, xor 24).
// Inputs a1..a6 are the box's six input bits, a1 first; the four output
// bits, top bit first, are added (XOR) to o1..o4.
// W provides &, |, ^ and AndNot(a, b) = a & ~b.
template <class W>
inline void S8(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {
  const W t1 = a4 | a5;
  const W t2 = a3 & a4;
  const W t3 = a3 ^ t1;
  const W t4 = a4 & a5;
  const W t5 = AndNot(t3, a5);
  const W t6 = a3 ^ a5;
  const W t7 = a4 | t3;
  const W t8 = a4 | t5;
  const W t9 = a4 ^ a5;
  const W t10 = t4 | t5;
  const W t11 = a3 & a5;
  const W t12 = t4 ^ t11;
  const W t13 = AndNot(t9, a3);
  const W t14 = t5 ^ t9;
  const W t15 = AndNot(t1, a2);
  const W t16 = t10 ^ t15;
  const W t17 = AndNot(t2, a2);
  const W t18 = t12 | t17;
  const W t19 = AndNot(a2, t4);
  const W t20 = t3 ^ t19;
  const W t21 = AndNot(t5, a2);
  const W t22 = t1 ^ t21;
  const W t23 = a2 ^ t10;
  const W t24 = a2 & t3;
  const W t25 = t6 ^ t24;
  const W t26 = t1 ^ t18;
  const W t27 = a2 ^ t14;
  const W t28 = t21 ^ t25;
  const W t29 = AndNot(a2, t7);
  const W t30 = t15 | t26;
  const W t31 = AndNot(t6, a2);
  const W t32 = t8 ^ t31;
  const W t33 = AndNot(t13, a2);
  const W t34 = t1 ^ t33;
  const W t35 = t18 | a1;
  const W t36 = t16 ^ t35;
  const W t37 = a1 & t22;
  const W t38 = t20 ^ t37;
  const W t39 = AndNot(t25, a1);
  const W t40 = t23 ^ t39;
  const W t41 = a1 & t26;
  const W t42 = AndNot(a1, t28);
  const W t43 = t27 ^ t42;
  const W t44 = a1 & t30;
  const W t45 = t29 | t44;
  const W t46 = AndNot(a1, t34);
  const W t47 = t32 ^ t46;
  const W t48 = t36 | a6;
  const W t49 = t38 & a6;
  const W t50 = t48 ^ t49;
  const W t51 = t41 | a6;
  const W t52 = t40 ^ t51;
  const W t53 = a6 & t45;
  const W t54 = t43 ^ t53;
  const W t55 = a6 & t47;
  const W t56 = t38 ^ t55;
  o1 = o1 ^ t50;
  o2 = o2 ^ t52;
  o3 = o3 ^ t54;
  o4 = o4 ^ t56;
}

}  // namespace kestu_cipher::bitslice::circuits
// clang-format on
